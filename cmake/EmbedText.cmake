# orvo_embed_text(<target> <namespace> <files...>)
# Turns each text file into a `const char* const k<Name>` constant (the file's
# exact bytes) in the given C++ namespace, declared in a generated header
# `<target>_texts.h` and defined in a generated source added to <target>.
# The constant's name is the file's base name in CamelCase (mask_pass.glsl ->
# kMaskPass), or the base name itself when it already reads kSomething (kBlitFS.glsl).
set(_ORVO_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedTextFile.cmake)

function(orvo_embed_text target ns)
  set(gen_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(header ${gen_dir}/${target}_texts.h)
  set(decls "")
  set(sources "")
  foreach(file ${ARGN})
    get_filename_component(abs ${file} ABSOLUTE)
    get_filename_component(base ${file} NAME_WE)
    if(base MATCHES "^k[A-Z]")
      set(ident ${base})
    else()
      string(REPLACE "_" ";" parts ${base})
      set(ident "k")
      foreach(part ${parts})
        string(SUBSTRING ${part} 0 1 first)
        string(TOUPPER ${first} first)
        string(SUBSTRING ${part} 1 -1 rest)
        string(APPEND ident "${first}${rest}")
      endforeach()
    endif()
    set(out ${gen_dir}/${base}.glsl.cpp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DNS=${ns} -DIDENT=${ident}
              -P ${_ORVO_EMBED_SCRIPT}
      DEPENDS ${abs} ${_ORVO_EMBED_SCRIPT}
      COMMENT "Embedding ${base}"
      VERBATIM)
    list(APPEND sources ${out})
    string(APPEND decls "extern const char* const ${ident};\n")
  endforeach()
  file(MAKE_DIRECTORY ${gen_dir})
  set(content "// Generated: text files embedded at build time.\n#pragma once\nnamespace ${ns} {\n${decls}}\n")
  if(EXISTS ${header})
    file(READ ${header} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${header} "${content}")
  endif()
  target_sources(${target} PRIVATE ${sources})
  target_include_directories(${target} PUBLIC ${gen_dir})
endfunction()
