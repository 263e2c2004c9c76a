/* The frei0r module driven as a host drives it, without a host program:
 * what ffmpeg, melt and GStreamer cannot show. One case per run:
 *   frei0r_driver MODULE values        parameter values, good and bad
 *   frei0r_driver MODULE threads       two instances rendering on two threads at once
 *   frei0r_driver MODULE cycles        construct/destruct loops: memory and GL objects flat
 *   frei0r_driver MODULE no-plugin     the FFGL library missing (ORVO_RIDEVU_FFGL, the older name of ORVO_RIDEVU_PLUGIN, names none)
 *   frei0r_driver MODULE refusing      a plugin that refuses to instantiate at width 13
 *   frei0r_driver MODULE no-gl         no OpenGL 4.1 context (run with GL 3.3 forced)
 * (the last three: frames pass through unchanged, with one line why)
 *   frei0r_driver MODULE failed-frame  a plugin that refuses one frame and renders the others
 * Exit status 0 when every check holds; each failed check prints one line. */
#include <frei0r.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <io.h>
#include <malloc.h>
#include <psapi.h>
#define DUP _dup
#define DUP2 _dup2
#define FILENO _fileno
#define CLOSE _close
#else
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>
#define DUP dup
#define DUP2 dup2
#define FILENO fileno
#define CLOSE close
#endif

typedef int (*init_f)(void);
typedef void (*deinit_f)(void);
typedef void (*plugin_info_f)(f0r_plugin_info_t*);
typedef void (*param_info_f)(f0r_param_info_t*, int);
typedef f0r_instance_t (*construct_f)(unsigned int, unsigned int);
typedef void (*destruct_f)(f0r_instance_t);
typedef void (*set_param_f)(f0r_instance_t, f0r_param_t, int);
typedef void (*get_param_f)(f0r_instance_t, f0r_param_t, int);
typedef void (*update_f)(f0r_instance_t, double, const uint32_t*, uint32_t*);

static struct {
  init_f init;
  deinit_f deinit;
  plugin_info_f plugin_info;
  param_info_f param_info;
  construct_f construct;
  destruct_f destruct;
  set_param_f set_param;
  get_param_f get_param;
  update_f update;
} f0r;

static int failures = 0;

#define CHECK(condition, ...)                                  \
  do {                                                         \
    if (!(condition)) {                                        \
      fprintf(stdout, "FAILED %s:%d: ", __FILE__, __LINE__);   \
      fprintf(stdout, __VA_ARGS__);                            \
      fprintf(stdout, "\n");                                   \
      fflush(stdout);                                          \
      ++failures;                                              \
    }                                                          \
  } while (0)

/* ------------------------------------------------------------ platform */

static void* load_module(const char* path) {
#if defined(_WIN32)
  return (void*)LoadLibraryA(path);
#else
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
}

static void* symbol(void* module, const char* name) {
#if defined(_WIN32)
  FARPROC found = GetProcAddress((HMODULE)module, name);
  void* pointer = NULL;
  memcpy(&pointer, &found, sizeof pointer);
  return pointer;
#else
  return dlsym(module, name);
#endif
}

static void set_env(const char* name, const char* value) {
#if defined(_WIN32)
  SetEnvironmentVariableA(name, value);
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

static void unset_env(const char* name) {
#if defined(_WIN32)
  SetEnvironmentVariableA(name, NULL);
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

/* Resident bytes: on Linux after the C heap gave back its free pages; on
 * Windows the working set. */
static long resident_bytes(void) {
#if defined(_WIN32)
  PROCESS_MEMORY_COUNTERS counters;
  memset(&counters, 0, sizeof counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return (long)counters.WorkingSetSize;
#else
  long pages = 0, resident = 0;
  FILE* statm;
  malloc_trim(0);
  statm = fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  if (fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(statm);
  return resident * sysconf(_SC_PAGESIZE);
#endif
}

/* Bytes the C heap has handed out and not had back. On Windows the C
 * run-time's heap, which the module and the plugin allocate from (under
 * Wine the GL driver's memory lives outside it, and the working set moves by
 * megabytes with the host system's own heap and LLVM's code). */
static long heap_bytes_in_use(void) {
#if defined(_WIN32)
  _HEAPINFO entry;
  long in_use = 0;
  memset(&entry, 0, sizeof entry);
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) in_use += (long)entry._size;
  return in_use;
#else
  const struct mallinfo2 info = mallinfo2();
  return (long)(info.uordblks + info.hblkhd);
#endif
}

/* The address sanitizer's quarantine holds freed memory on purpose: there
 * its leak checker judges the memory, and these figures are not compared. */
#if defined(__SANITIZE_ADDRESS__)
static const int address_sanitizer = 1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
static const int address_sanitizer = 1;
#else
static const int address_sanitizer = 0;
#endif
#else
static const int address_sanitizer = 0;
#endif

static int running_under_wine(void) {
#if defined(_WIN32)
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != NULL;
#else
  return 0;
#endif
}

typedef struct {
#if defined(_WIN32)
  HANDLE handle;
#else
  pthread_t handle;
#endif
} thread_t;

typedef void (*thread_body)(void*);
typedef struct {
  thread_body body;
  void* argument;
} thread_start;

#if defined(_WIN32)
static DWORD WINAPI thread_main(LPVOID start) {
  thread_start* s = (thread_start*)start;
  s->body(s->argument);
  return 0;
}
#else
static void* thread_main(void* start) {
  thread_start* s = (thread_start*)start;
  s->body(s->argument);
  return NULL;
}
#endif

static void thread_run(thread_t* thread, thread_start* start) {
#if defined(_WIN32)
  thread->handle = CreateThread(NULL, 0, thread_main, start, 0, NULL);
#else
  pthread_create(&thread->handle, NULL, thread_main, start);
#endif
}

static void thread_join(thread_t* thread) {
#if defined(_WIN32)
  WaitForSingleObject(thread->handle, INFINITE);
  CloseHandle(thread->handle);
#else
  pthread_join(thread->handle, NULL);
#endif
}

/* Standard error into a file while a check runs, to read what the module said. */
static int saved_stderr = -1;
static char stderr_path[512];
static const char* case_name = "";

static void capture_stderr(const char* folder) {
  FILE* file;
  /* One file per case: CTest runs the cases side by side. */
  snprintf(stderr_path, sizeof stderr_path, "%s/frei0r-driver-%s-stderr.txt", folder, case_name);
  fflush(stderr);
  saved_stderr = DUP(FILENO(stderr));
  file = fopen(stderr_path, "w");
  if (!file) return;
  DUP2(FILENO(file), FILENO(stderr));
  fclose(file);
}

/* Stops capturing; returns what was written (static storage). */
static const char* captured_stderr(void) {
  static char text[8192];
  FILE* file;
  size_t n = 0;
  fflush(stderr);
  if (saved_stderr >= 0) {
    DUP2(saved_stderr, FILENO(stderr));
    CLOSE(saved_stderr);
    saved_stderr = -1;
  }
  text[0] = 0;
  file = fopen(stderr_path, "r");
  if (file) {
    n = fread(text, 1, sizeof text - 1, file);
    fclose(file);
  }
  text[n] = 0;
  fputs(text, stderr); /* still shown in the test's log */
  return text;
}

/* ------------------------------------------------------------ helpers */

static int count_lines(const char* text) {
  int lines = 0;
  for (; *text; ++text) lines += *text == '\n';
  return lines;
}

static int param_index(const char* name) {
  f0r_plugin_info_t info;
  int i;
  memset(&info, 0, sizeof info);
  f0r.plugin_info(&info);
  for (i = 0; i < info.num_params; ++i) {
    f0r_param_info_t p;
    memset(&p, 0, sizeof p);
    f0r.param_info(&p, i);
    if (p.name && strcmp(p.name, name) == 0) return i;
  }
  return -1;
}

static void set_double(f0r_instance_t instance, const char* name, double value) {
  f0r.set_param(instance, &value, param_index(name));
}

static double get_double(f0r_instance_t instance, const char* name) {
  double value = -1.0;
  f0r.get_param(instance, &value, param_index(name));
  return value;
}

static void set_text(f0r_instance_t instance, const char* name, const char* text) {
  f0r_param_string value = (f0r_param_string)text;
  f0r.set_param(instance, &value, param_index(name));
}

static const char* get_text(f0r_instance_t instance, const char* name) {
  f0r_param_string value = NULL;
  f0r.get_param(instance, &value, param_index(name));
  return value ? value : "(null)";
}

/* A figure-like test frame: a bright bar over a transparent background that
 * moves with the frame number, opaque grey elsewhere on the left. */
static void make_frame(uint32_t* pixels, int width, int height, int frame) {
  int x, y;
  for (y = 0; y < height; ++y) {
    for (x = 0; x < width; ++x) {
      unsigned char* p = (unsigned char*)&pixels[y * width + x];
      const int bar = x >= 8 + 2 * frame && x < 16 + 2 * frame && y > height / 4;
      if (bar) {
        p[0] = 250; p[1] = 240; p[2] = 200; p[3] = 255;
      } else if (x < width / 4) {
        p[0] = p[1] = p[2] = 90; p[3] = 255;
      } else {
        p[0] = p[1] = p[2] = p[3] = 0;
      }
    }
  }
}

static uint32_t* frame_buffer(int width, int height) {
  return (uint32_t*)calloc((size_t)width * height, 4);
}

/* Renders `frames` frames at 30 fps into `out` (frames * width * height pixels). */
static void render_sequence(f0r_instance_t instance, int width, int height, int frames,
                            uint32_t* out) {
  uint32_t* in = frame_buffer(width, height);
  int i;
  for (i = 0; i < frames; ++i) {
    make_frame(in, width, height, i);
    f0r.update(instance, i / 30.0, in, out + (size_t)i * width * height);
  }
  free(in);
}

/* ------------------------------------------------------------ cases */

static void check_catalogue(void) {
  f0r_plugin_info_t info;
  f0r_param_info_t p;
  memset(&info, 0, sizeof info);
  f0r.plugin_info(&info);
  CHECK(info.name && strcmp(info.name, "Orvo Ridevu") == 0, "name is %s", info.name);
  CHECK(info.plugin_type == F0R_PLUGIN_TYPE_FILTER, "type %d", info.plugin_type);
  CHECK(info.color_model == F0R_COLOR_MODEL_RGBA8888, "colour model %d", info.color_model);
  CHECK(info.frei0r_version == 1, "frei0r version %d", info.frei0r_version);
  CHECK(info.num_params == 22, "%d parameters", info.num_params);
  memset(&p, 0, sizeof p);
  f0r.param_info(&p, param_index("Direction"));
  CHECK(p.type == F0R_PARAM_DOUBLE && p.explanation && strstr(p.explanation, "0 .. 360"),
        "Direction is type %d, \"%s\"", p.type, p.explanation ? p.explanation : "");
  f0r.param_info(&p, param_index("Material"));
  CHECK(p.type == F0R_PARAM_STRING && p.explanation && strstr(p.explanation, "Leaf Paper"),
        "Material is type %d, \"%s\"", p.type, p.explanation ? p.explanation : "");
}

static void case_values(const char* folder) {
  f0r_instance_t instance;
  const char* said;
  check_catalogue();
  /* The module leaves the host's environment alone once it runs: a host
   * that clears a variable finds it cleared. */
  unset_env("FX_DEMO_CLOCK");
  instance = f0r.construct(64, 32);
  CHECK(instance != NULL, "no instance at 64x32");
  CHECK(getenv("FX_DEMO_CLOCK") == NULL, "constructing an instance set FX_DEMO_CLOCK");
  if (!instance) return;

  /* Ranged values map 0..1 over the range, and read back the same. */
  CHECK(fabs(get_double(instance, "Direction")) < 1e-9, "Direction default %g",
        get_double(instance, "Direction"));
  CHECK(fabs(get_double(instance, "Motion_Decay") - 0.92 / 0.99) < 1e-6, "Motion_Decay %g",
        get_double(instance, "Motion_Decay"));
  set_double(instance, "Direction", 0.25);
  CHECK(fabs(get_double(instance, "Direction") - 0.25) < 1e-6, "Direction %g",
        get_double(instance, "Direction"));

  /* Labels with case and blanks forgiven, and indices. */
  CHECK(strcmp(get_text(instance, "Material"), "None") == 0, "Material %s",
        get_text(instance, "Material"));
  {
    static const struct {
      const char* param;
      const char* given;
      const char* read;
    } labels[] = {
        {"Material", "sparks", "Sparks"},        {"Material", "leaf paper", "Leaf Paper"},
        {"Material", "LEAFPAPER", "Leaf Paper"}, {"Material", "11", "Digital"},
        {"Scope", "person", "Person"},
    };
    size_t k;
    for (k = 0; k < sizeof labels / sizeof labels[0]; ++k) {
      set_text(instance, labels[k].param, labels[k].given);
      CHECK(strcmp(get_text(instance, labels[k].param), labels[k].read) == 0, "%s %s gave %s",
            labels[k].param, labels[k].given, get_text(instance, labels[k].param));
    }
  }

  /* Just outside 0..1 (keyframe easing overshoots): the nearest end, silently. */
  capture_stderr(folder);
  set_double(instance, "Direction", -0.05);
  CHECK(fabs(get_double(instance, "Direction")) < 1e-9, "-0.05 gave Direction %g",
        get_double(instance, "Direction"));
  set_double(instance, "Debris", 1.08);
  CHECK(fabs(get_double(instance, "Debris") - 1.0) < 1e-9, "1.08 gave Debris %g",
        get_double(instance, "Debris"));
  said = captured_stderr();
  CHECK(strstr(said, "orvo_ridevu") == NULL, "a line for a slight overshoot:\n%s", said);
  set_double(instance, "Debris", 0.35);
  set_double(instance, "Direction", 0.25);

  /* Far outside: the nearest end with one line; NaN, infinities and unknown
   * labels refused, leaving the parameter as it was, with one line each. */
  capture_stderr(folder);
  set_double(instance, "Length", 90.0);
  set_double(instance, "Length", 90.0); /* the same again: no second line */
  CHECK(fabs(get_double(instance, "Length") - 1.0) < 1e-9, "90 gave Length %g",
        get_double(instance, "Length"));
  set_double(instance, "Debris", NAN);
  set_double(instance, "Debris", INFINITY);
  set_text(instance, "Material", "plasma");
  set_text(instance, "Material", "12");
  set_text(instance, "Material", "");
  f0r.set_param(instance, NULL, param_index("Material"));
  set_double(instance, "Length", 0.5);
  f0r.set_param(instance, &(double){0.5}, 99);
  f0r.set_param(instance, &(double){0.5}, -1);
  said = captured_stderr();
  CHECK(fabs(get_double(instance, "Direction") - 0.25) < 1e-6, "Direction became %g",
        get_double(instance, "Direction"));
  CHECK(fabs(get_double(instance, "Debris") - 0.35) < 1e-6, "Debris became %g",
        get_double(instance, "Debris"));
  CHECK(strcmp(get_text(instance, "Material"), "Digital") == 0, "Material became %s",
        get_text(instance, "Material"));
  CHECK(strstr(said, "Length: 90 is outside 0..1") != NULL && strstr(said, "taken as 1"),
        "no line for 90:\n%s", said);
  CHECK(strstr(said, "Debris: nan") != NULL || strstr(said, "Debris: -nan") != NULL,
        "no line for NaN:\n%s", said);
  CHECK(strstr(said, "\"plasma\" is not an option") != NULL && strstr(said, "Sand Dust"),
        "no line listing the labels for plasma:\n%s", said);
  CHECK(count_lines(said) == 3,
        "%d lines, not one per parameter, for 90, NaN, inf, plasma, 12 and \"\":\n%s",
        count_lines(said), said);

  /* An editor that sends every keystroke (Pitivi): one line for the partial
   * words until the word that is an option, and one again for a wrong word
   * after it. */
  {
    static const char* typed[] = {"s", "sp", "spa", "spar", "spark", "sparks", "sparksx"};
    size_t k;
    set_text(instance, "Material", "Digital");
    capture_stderr(folder);
    for (k = 0; k < sizeof typed / sizeof typed[0]; ++k) set_text(instance, "Material", typed[k]);
    said = captured_stderr();
    CHECK(strcmp(get_text(instance, "Material"), "Sparks") == 0, "typing sparks gave %s",
          get_text(instance, "Material"));
    CHECK(count_lines(said) == 2 && strstr(said, "\"s\" is not an option") &&
              strstr(said, "\"sparksx\" is not an option"),
          "not one line for the partial words and one for the wrong word after:\n%s", said);
  }

  /* The documented form, a pointer to the text, is followed whatever the
   * pointer's own bytes spell: here its low bytes are 0x30 0x00, "0". */
  {
    char* block = (char*)malloc(3 * 65536);
    char* text;
    CHECK(block != NULL, "no memory");
    if (block) {
      text = (char*)((((uintptr_t)block + 65535) & ~(uintptr_t)65535) + 0x30);
      strcpy(text, "Leaf Paper");
      set_text(instance, "Material", text);
      CHECK(strcmp(get_text(instance, "Material"), "Leaf Paper") == 0,
            "a pointer ending in 0x30 0x00 gave %s", get_text(instance, "Material"));
      free(block);
    }
  }

  /* Null instances and buffers are ignored, as after a failed construct. */
  f0r.update(NULL, 0.0, NULL, NULL);
  f0r.set_param(NULL, &(double){0.5}, 0);
  f0r.get_param(NULL, &(double){0.5}, 0);
  f0r.destruct(NULL);
  f0r.destruct(instance);
}

typedef struct {
  f0r_instance_t instance;
  int width, height, frames;
  uint32_t* out;
} render_job;

static void render_job_body(void* argument) {
  render_job* job = (render_job*)argument;
  render_sequence(job->instance, job->width, job->height, job->frames, job->out);
}

static f0r_instance_t sparks_instance(int width, int height) {
  f0r_instance_t instance = f0r.construct((unsigned)width, (unsigned)height);
  if (!instance) return NULL;
  set_text(instance, "Material", "Sparks");
  set_text(instance, "Scope", "Person");
  set_double(instance, "Debris", 0.8);
  set_double(instance, "Direction", 0.75);
  return instance;
}

static void case_threads(void) {
  enum { kFrames = 6 };
  const int w[2] = {64, 48}, h[2] = {32, 24};
  render_job jobs[2];
  thread_start starts[2];
  thread_t threads[2];
  uint32_t* alone[2];
  int i;
  /* Each instance alone, one after the other: the expected frames. */
  for (i = 0; i < 2; ++i) {
    f0r_instance_t instance = i == 0 ? sparks_instance(w[i], h[i]) : f0r.construct(w[i], h[i]);
    alone[i] = frame_buffer(w[i], h[i] * kFrames);
    CHECK(instance != NULL, "no instance %d", i);
    if (!instance) return;
    render_sequence(instance, w[i], h[i], kFrames, alone[i]);
    f0r.destruct(instance);
  }
  /* Both at once on two threads, parameters of one not leaking into the other. */
  for (i = 0; i < 2; ++i) {
    jobs[i].instance = i == 0 ? sparks_instance(w[i], h[i]) : f0r.construct(w[i], h[i]);
    jobs[i].width = w[i];
    jobs[i].height = h[i];
    jobs[i].frames = kFrames;
    jobs[i].out = frame_buffer(w[i], h[i] * kFrames);
    starts[i].body = render_job_body;
    starts[i].argument = &jobs[i];
    CHECK(jobs[i].instance != NULL, "no instance %d for the threads", i);
    if (!jobs[i].instance) return;
  }
  for (i = 0; i < 2; ++i) thread_run(&threads[i], &starts[i]);
  for (i = 0; i < 2; ++i) thread_join(&threads[i]);
  {
    /* The effect acted: the sparks instance's last frame is not its input. */
    uint32_t* input = frame_buffer(w[0], h[0]);
    const size_t count = (size_t)w[0] * h[0];
    size_t k, differing = 0;
    make_frame(input, w[0], h[0], kFrames - 1);
    for (k = 0; k < count; ++k) differing += jobs[0].out[(kFrames - 1) * count + k] != input[k];
    CHECK(differing > count / 20, "only %lu pixels changed by the effect", (unsigned long)differing);
    free(input);
  }
  for (i = 0; i < 2; ++i) {
    const size_t count = (size_t)w[i] * h[i] * kFrames;
    size_t k, differing = 0;
    for (k = 0; k < count; ++k) differing += jobs[i].out[k] != alone[i][k];
    CHECK(differing == 0, "instance %d: %lu of %lu pixels differ from its run alone", i,
          (unsigned long)differing, (unsigned long)count);
    f0r.destruct(jobs[i].instance);
    free(jobs[i].out);
    free(alone[i]);
  }
}

/* The numbers of the audit file's lines of one kind, in order. */
static int audit_lines(const char* path, const char* kind, unsigned* values, int capacity) {
  char word[32];
  unsigned value;
  int n = 0;
  FILE* file = fopen(path, "r");
  if (!file) return 0;
  while (fscanf(file, "%31s %u", word, &value) == 2)
    if (strcmp(word, kind) == 0 && n < capacity) values[n++] = value;
  fclose(file);
  return n;
}

static void cycle(int frames) {
  f0r_instance_t instance = sparks_instance(64, 32);
  uint32_t* out = frame_buffer(64, 32 * frames);
  CHECK(instance != NULL, "no instance in a cycle");
  if (instance) {
    render_sequence(instance, 64, 32, frames, out);
    f0r.destruct(instance);
  }
  free(out);
}

static void case_cycles(const char* folder) {
  enum { kWarmUp = 4, kCycles = 20, kContextCycles = 5 };
  char audit[512];
  unsigned counts[256];
  long before, grown, heap_before, heap_grown;
  int i, n;
  f0r_instance_t anchor;
  snprintf(audit, sizeof audit, "%s/frei0r-gl-audit.txt", folder);
  remove(audit);
  set_env("ORVO_RIDEVU_GL_AUDIT", audit);

  /* With an instance kept alive the context stays: instances come and go in it. */
  anchor = f0r.construct(32, 16);
  CHECK(anchor != NULL, "no anchor instance");
  if (!anchor) return;
  for (i = 0; i < kWarmUp; ++i) cycle(2);
  before = resident_bytes();
  heap_before = heap_bytes_in_use();
  for (i = 0; i < kCycles; ++i) cycle(2);
  grown = resident_bytes() - before;
  heap_grown = heap_bytes_in_use() - heap_before;
  printf("%d construct/render/destruct cycles: heap %+ld bytes, resident %+ld kB\n", kCycles,
         heap_grown, grown / 1024);
  /* An instance's frame images at 64x32 alone are 40 kB; its FFGL instance
   * holds megabytes. */
  CHECK(address_sanitizer || heap_grown < 256 * 1024 + kCycles * 2048L, "the heap kept %ld kB over %d cycles",
        heap_grown / 1024, kCycles);
  CHECK(address_sanitizer || running_under_wine() || grown < 1024 * 1024,
        "resident memory grew by %ld kB over %d cycles", grown / 1024, kCycles);
  n = audit_lines(audit, "instance", counts, 256);
  CHECK(n == kWarmUp + kCycles, "%d audit lines for %d cycles", n, kWarmUp + kCycles);
  for (i = kWarmUp; i < n; ++i)
    CHECK(counts[i] == counts[kWarmUp - 1], "cycle %d left %u GL objects, the first ones %u",
          i - kWarmUp, counts[i], counts[kWarmUp - 1]);
  f0r.destruct(anchor);

  /* Without one, each cycle makes and ends the worker and its context. */
  before = resident_bytes();
  heap_before = heap_bytes_in_use();
  for (i = 0; i < kContextCycles; ++i) cycle(1);
  grown = resident_bytes() - before;
  heap_grown = heap_bytes_in_use() - heap_before;
  printf("%d cycles with their own context: heap %+ld bytes, resident %+ld kB\n", kContextCycles,
         heap_grown, grown / 1024);
  CHECK(address_sanitizer || heap_grown < 1024 * 1024, "the heap kept %ld kB over %d context cycles", heap_grown / 1024,
        kContextCycles);
  CHECK(address_sanitizer || running_under_wine() || grown < 8 * 1024 * 1024,
        "resident memory grew by %ld kB over %d context cycles", grown / 1024, kContextCycles);
  n = audit_lines(audit, "teardown", counts, 256);
  CHECK(n == 1 + kContextCycles, "%d tear-downs for %d contexts", n, 1 + kContextCycles);
  for (i = 0; i < n; ++i)
    CHECK(counts[i] == 0, "tear-down %d left %u GL objects", i, counts[i]);
}

/* An instance that cannot render still comes (hosts other than FFmpeg would
 * otherwise hand on unwritten frames or drop the element): it passes frames
 * through unchanged and says why once, at its first frame. */
static void expect_pass_through(const char* folder, int width, int height, const char* why1,
                                const char* why2) {
  f0r_instance_t instance;
  const char* said;
  uint32_t* in = frame_buffer(width, height);
  uint32_t* out = frame_buffer(width, height);
  int i, lines = 0;
  const char* c;
  capture_stderr(folder);
  instance = f0r.construct(width, height);
  said = captured_stderr();
  CHECK(instance != NULL, "no instance at %dx%d", width, height);
  CHECK(strstr(said, "orvo_ridevu") == NULL, "a line before the first frame:\n%s", said);
  if (!instance) goto done;
  f0r.set_param(instance, &(double){0.5}, 0); /* values are kept or ignored, never a fault */
  capture_stderr(folder);
  for (i = 0; i < 3; ++i) {
    make_frame(in, width, height, i);
    memset(out, 0x5a, (size_t)width * height * 4);
    f0r.update(instance, i / 30.0, in, out);
    CHECK(memcmp(in, out, (size_t)width * height * 4) == 0, "frame %d did not pass unchanged", i);
  }
  said = captured_stderr();
  for (c = said; *c; ++c) lines += *c == '\n';
  CHECK(lines == 1 && strstr(said, why1) && strstr(said, why2) &&
            strstr(said, "frames pass through unchanged"),
        "not one clear line for three frames:\n%s", said);
  f0r.destruct(instance);
done:
  free(in);
  free(out);
}

static void case_no_plugin(const char* folder) {
  f0r_plugin_info_t info;
  memset(&info, 0, sizeof info);
  f0r.plugin_info(&info);
  CHECK(info.name && strcmp(info.name, "Orvo Ridevu") == 0, "name is %s", info.name);
  CHECK(info.num_params == 0, "%d parameters without the plugin", info.num_params);
  {
    /* Texts handed out stay as they were through another f0r_init (hosts
     * such as MLT load the module again and again). */
    char explanation[1024];
    snprintf(explanation, sizeof explanation, "%s", info.explanation ? info.explanation : "");
    CHECK(f0r.init() == 1, "a second f0r_init failed");
    f0r.deinit();
    CHECK(info.explanation && strcmp(info.explanation, explanation) == 0,
          "the explanation handed out changed to \"%s\"", info.explanation ? info.explanation : "");
  }
  expect_pass_through(folder, 64, 32, "orvo_ridevu: cannot load the FFGL plugin",
                      "ORVO_RIDEVU_PLUGIN");
}

static void case_refusing(const char* folder) {
  f0r_instance_t instance;
  expect_pass_through(folder, 13, 8, "failed to instantiate at 13x8", "Fragment Shader error");
  /* The process and other instances go on. */
  instance = f0r.construct(16, 8);
  CHECK(instance != NULL, "no instance after a refused one");
  if (instance) f0r.destruct(instance);
}

static void case_no_gl(const char* folder) {
#if defined(_WIN32)
  const char* api = "wglCreateContextAttribsARB";
#else
  const char* api = "EGL";
#endif
  expect_pass_through(folder, 64, 32, "orvo_ridevu: no OpenGL 4.1 core context", api);
}

/* The frame the plugin refuses (time 0.1) passes through unchanged; the
 * frames before and after it are rendered (opaque red). */
static void case_failed_frame(const char* folder) {
  const int width = 16, height = 8;
  const double times[] = {0.0, 0.05, 0.1, 0.15, 0.2};
  uint32_t* in = frame_buffer(width, height);
  uint32_t* out = frame_buffer(width, height);
  f0r_instance_t instance;
  const char* said;
  int i, p;
  instance = f0r.construct(width, height);
  CHECK(instance != NULL, "no instance");
  if (!instance) goto done;
  capture_stderr(folder);
  for (i = 0; i < 5; ++i) {
    const int refused = times[i] == 0.1;
    int same = 1, rendered = 1;
    make_frame(in, width, height, i);
    memset(out, 0x5a, (size_t)width * height * 4);
    f0r.update(instance, times[i], in, out);
    for (p = 0; p < width * height; ++p) {
      unsigned char* px = (unsigned char*)&out[p];
      same = same && out[p] == in[p];
      rendered = rendered && px[0] == 255 && px[1] == 0 && px[2] == 0 && px[3] == 255;
    }
    if (refused)
      CHECK(same, "the refused frame at %g did not pass unchanged", times[i]);
    else
      CHECK(rendered, "the frame at %g was not rendered", times[i]);
  }
  said = captured_stderr();
  CHECK(strstr(said, "failed to render a frame") != NULL, "no line for the refused frame:\n%s",
        said);
  f0r.destruct(instance);

  /* In place, as hosts that filter a frame in its own buffer call: the
   * refused frame still comes back as it went in. */
  instance = f0r.construct(width, height);
  CHECK(instance != NULL, "no instance in place");
  if (!instance) goto done;
  for (i = 0; i < 5; ++i) {
    make_frame(in, width, height, i);
    memcpy(out, in, (size_t)width * height * 4);
    f0r.update(instance, times[i], out, out);
    if (times[i] == 0.1)
      CHECK(memcmp(in, out, (size_t)width * height * 4) == 0,
            "the refused frame at %g did not pass unchanged in place", times[i]);
  }
  f0r.destruct(instance);

  /* This driver is a program calling the module itself, as a statically
   * linked FFmpeg does: milliseconds are recognised by the step between the
   * first frames, so 100 is the refused 0.1 s. */
  instance = f0r.construct(width, height);
  CHECK(instance != NULL, "no second instance");
  if (!instance) goto done;
  for (i = 0; i < 4; ++i) {
    const double ms = 50.0 * i;
    make_frame(in, width, height, i);
    f0r.update(instance, ms, in, out);
    CHECK((ms == 100.0) == (memcmp(in, out, (size_t)width * height * 4) == 0),
          "%g ms was %s", ms, ms == 100.0 ? "rendered, not refused as 0.1 s" : "not rendered");
  }
  f0r.destruct(instance);
done:
  free(in);
  free(out);
}

/* A data pointer to a function pointer, as POSIX allows and ISO C does not spell. */
#define LOAD(field, name)                        \
  do {                                           \
    void* found = symbol(module, name);          \
    memcpy(&f0r.field, &found, sizeof found);    \
  } while (0)

int main(int argc, char** argv) {
  void* module;
  const char* which;
  const char* folder;
  if (argc < 4) {
    fprintf(stderr, "usage: %s MODULE CASE SCRATCH-FOLDER\n", argv[0]);
    return 2;
  }
  which = argv[2];
  case_name = which;
  folder = argv[3];
  /* llvmpipe rasterises on the drawing thread: its own threads' memory comes
   * and goes with timing and would hide a leak. */
  if (!getenv("LP_NUM_THREADS")) set_env("LP_NUM_THREADS", "0");
#if !defined(_WIN32)
  /* One malloc arena for every thread: the module renders on its own worker
   * thread, whose allocations the heap figure would otherwise not see, and
   * whose arena's free pages would make the resident size swing by megabytes. */
  mallopt(M_ARENA_MAX, 1);
#endif
  module = load_module(argv[1]);
  if (!module) {
    printf("FAILED: cannot load %s\n", argv[1]);
    return 1;
  }
  LOAD(init, "f0r_init");
  LOAD(deinit, "f0r_deinit");
  LOAD(plugin_info, "f0r_get_plugin_info");
  LOAD(param_info, "f0r_get_param_info");
  LOAD(construct, "f0r_construct");
  LOAD(destruct, "f0r_destruct");
  LOAD(set_param, "f0r_set_param_value");
  LOAD(get_param, "f0r_get_param_value");
  LOAD(update, "f0r_update");
  if (!f0r.init || !f0r.deinit || !f0r.plugin_info || !f0r.param_info || !f0r.construct ||
      !f0r.destruct || !f0r.set_param || !f0r.get_param || !f0r.update) {
    printf("FAILED: %s lacks a frei0r function\n", argv[1]);
    return 1;
  }
  CHECK(f0r.init() == 1, "f0r_init failed");
  if (strcmp(which, "values") == 0)
    case_values(folder);
  else if (strcmp(which, "threads") == 0)
    case_threads();
  else if (strcmp(which, "cycles") == 0)
    case_cycles(folder);
  else if (strcmp(which, "no-plugin") == 0)
    case_no_plugin(folder);
  else if (strcmp(which, "refusing") == 0)
    case_refusing(folder);
  else if (strcmp(which, "no-gl") == 0)
    case_no_gl(folder);
  else if (strcmp(which, "failed-frame") == 0)
    case_failed_frame(folder);
  else {
    printf("FAILED: unknown case %s\n", which);
    return 2;
  }
  f0r.deinit();
  printf("%s: %s\n", which, failures ? "FAILED" : "passed");
  return failures ? 1 : 0;
}
