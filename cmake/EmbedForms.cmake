# ov_embed_forms(<target> <function> <form files...>)
#
# Compiles form definition files into <target>: a generated source defines
# `void <function>()`, which registers each file's text under its path
# relative to the source tree ("records/untCadCIDADES.form").
function(ov_embed_forms target function)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp")
  set(inputs "")
  foreach(form ${ARGN})
    get_filename_component(abs "${form}" ABSOLUTE)
    list(APPEND inputs "${abs}")
  endforeach()
  string(REPLACE ";" "|" joined "${inputs}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DFUNCTION=${function} -DROOT=${CMAKE_SOURCE_DIR}
            "-DINPUTS=${joined}" -P "${CMAKE_SOURCE_DIR}/cmake/EmbedFormsScript.cmake"
    DEPENDS ${inputs} "${CMAKE_SOURCE_DIR}/cmake/EmbedFormsScript.cmake"
    COMMENT "Embedding form definitions of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
