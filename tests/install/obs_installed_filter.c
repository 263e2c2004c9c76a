/* OBS as the user's OBS starts: after its video reset, libobs's module search
 * over its default folders only (obs_find_modules2, which obs_load_all_modules2
 * runs), the module it finds as "orvo-ridevu" opened and initialised as that
 * loader does (the other modules are left out: OBS's own interface modules
 * need OBS's Qt application), then the filter looked up among the registered
 * filters and its controls asked for, which loads the effect library the
 * module finds beside itself. Prints the module's binary and data paths;
 * exit 0 when the filter is there with its controls and nothing of ours
 * logged a warning or an error. */
#include <obs-nix-platform.h>
#include <obs.h>
#include <X11/Xlib.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

static int gOurFailures = 0;

static void Log(int level, const char *format, va_list args, void *param) {
  (void)param;
  char line[4096];
  vsnprintf(line, sizeof line, format, args);
  if (level <= LOG_WARNING &&
      (strstr(line, "orvo") || strstr(line, "Orvo"))) {
    fprintf(stderr, "obs: %s\n", line);
    gOurFailures++;
  }
}

static void Found(void *param, const struct obs_module_info2 *info) {
  int *opened = param;
  /* The link to the effect library beside the module is found too, and OBS's
   * loader opens it as it opens every library there: it must be left without
   * a warning, as a library without OBS's module functions. */
  if (strcmp(info->name, "Orvo_Streak") == 0) {
    obs_module_t *module = NULL;
    const int code = obs_open_module(&module, info->bin_path, info->data_path);
    printf("found %s: %s, opened as OBS's loader does: %d\n", info->name, info->bin_path, code);
    if (code != MODULE_MISSING_EXPORTS) gOurFailures++;
    return;
  }
  if (strcmp(info->name, "orvo-ridevu") != 0) return;
  printf("found %s: %s, data %s\n", info->name, info->bin_path, info->data_path);
  obs_module_t *module = NULL;
  const int code = obs_open_module(&module, info->bin_path, info->data_path);
  if (code != MODULE_SUCCESS) {
    fprintf(stderr, "obs_open_module %s: %d\n", info->bin_path, code);
    return;
  }
  if (obs_init_module(module)) (*opened)++;
}

int main(void) {
  base_set_log_handler(Log, NULL);
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "no X display\n");
    return 1;
  }
  obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
  obs_set_nix_platform_display(display);
  if (!obs_startup("en-US", NULL, NULL)) {
    fprintf(stderr, "obs_startup failed\n");
    return 1;
  }
  struct obs_video_info video = {0};
  video.graphics_module = "libobs-opengl";
  video.fps_num = 30;
  video.fps_den = 1;
  video.base_width = video.output_width = 64;
  video.base_height = video.output_height = 36;
  video.output_format = VIDEO_FORMAT_BGRA;
  video.gpu_conversion = true;
  video.colorspace = VIDEO_CS_709;
  video.range = VIDEO_RANGE_FULL;
  video.scale_type = OBS_SCALE_BILINEAR;
  if (obs_reset_video(&video) != OBS_VIDEO_SUCCESS) {
    fprintf(stderr, "obs_reset_video with libobs-opengl failed\n");
    return 1;
  }
  /* obs_startup added libobs's default module folders (add_default_module_paths
   * in obs-nix.c); nothing else is added here. */
  int opened = 0;
  obs_find_modules2(Found, &opened);
  obs_post_load_modules();

  int status = 0;
  const char *id = NULL;
  int listed = 0;
  for (size_t i = 0; obs_enum_filter_types(i, &id); i++)
    if (strcmp(id, "orvo_ridevu_filter") == 0) listed = 1;
  obs_module_t *module = obs_get_module("orvo-ridevu");
  if (opened != 1 || !listed || !module) {
    fprintf(stderr, "the filter orvo_ridevu_filter is not among OBS's filters\n");
    status = 1;
  } else {
    printf("loaded %s, data %s\n", obs_get_module_binary_path(module),
           obs_get_module_data_path(module));
    printf("filter \"%s\"\n", obs_source_get_display_name("orvo_ridevu_filter"));
    obs_properties_t *properties = obs_get_source_properties("orvo_ridevu_filter");
    if (!properties || !obs_properties_get(properties, "Length")) {
      fprintf(stderr, "the filter has no \"Length\" control: the effect library was not found\n");
      status = 1;
    }
    obs_properties_destroy(properties);
  }
  if (gOurFailures) status = 1;
  obs_shutdown();
  XCloseDisplay(display);
  return status;
}
