# The programs, on every system: roteiro runs a script file; the
# applications carry their script inside, embedded at build time by
# embed_script (a UTF-8 script turned into a Windows-1252 line table; in a
# Windows build it runs under wine as every program of that build).
add_executable(embed_script tools/embed_script.cc text/cp1252.cc)

function(tamiral_program name script)
  set(generated ${CMAKE_BINARY_DIR}/generated/${name}_script.cc)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND embed_script ${CMAKE_SOURCE_DIR}/scripts/${script} ${generated}
    DEPENDS embed_script ${CMAKE_SOURCE_DIR}/scripts/${script}
    COMMENT "Embedding script ${script}")
  add_executable(${name} programs/embedded_main.cc ${generated})
  target_compile_definitions(${name} PRIVATE TAMIRAL_PROGRAM_NAME="${name}")
  target_link_libraries(${name} runtime)
endfunction()

tamiral_program(clipora-light clipora-light.rot)
tamiral_program(renclip renclip.rot)
tamiral_program(redatix redatix.rot)
add_executable(roteiro programs/roteiro_main.cc)
target_link_libraries(roteiro runtime)
