# The Windows build (mingw-w64, see cmake/mingw-w64-x86_64.cmake): the same
# runtime over platform/win32, the programs as .exe files with their data
# folders beside them, and the tests that do not need Linux-only parts, run
# under wine (tools/ci-windows.sh).
# JPEG pictures are decoded by the Windows Imaging Component (platform/win32/wic_jpeg.cc).
list(REMOVE_ITEM runtime_sources ${CMAKE_SOURCE_DIR}/automation/jpeg_to_bmp.cc)
# Windows 7 and later: the API level of the calls platform/win32 makes.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
# TLS through OpenSSL, built for mingw from Debian's source by
# tools/build-openssl-mingw.sh into this folder (tools/ci-windows.sh names
# its own); without it the runtime builds with no TLS and says so when a
# handshake is asked for.
set(TAMIRAL_OPENSSL_PREFIX ${CMAKE_BINARY_DIR}/openssl CACHE PATH "Where the mingw build of OpenSSL is")
set(openssl_libraries)
foreach(library_folder lib64 lib)
  if(NOT openssl_libraries AND EXISTS ${TAMIRAL_OPENSSL_PREFIX}/${library_folder}/libssl.a)
    set(openssl_libraries ${TAMIRAL_OPENSSL_PREFIX}/${library_folder}/libssl.a ${TAMIRAL_OPENSSL_PREFIX}/${library_folder}/libcrypto.a)
  endif()
endforeach()
if(NOT openssl_libraries)
  list(REMOVE_ITEM runtime_sources ${CMAKE_SOURCE_DIR}/platform/openssl_client.cc
    ${CMAKE_SOURCE_DIR}/platform/win32/tls_session.cc)
endif()
add_library(runtime STATIC ${runtime_sources})
target_link_libraries(runtime PUBLIC ws2_32 winmm shell32 ole32 user32 gdi32 sapi windowscodecs)
if(openssl_libraries)
  message(STATUS "TLS: OpenSSL from ${TAMIRAL_OPENSSL_PREFIX}")
  target_include_directories(runtime PUBLIC ${TAMIRAL_OPENSSL_PREFIX}/include)
  # The system libraries OpenSSL calls come after it on the link line.
  target_link_libraries(runtime PUBLIC ${openssl_libraries} ws2_32 crypt32 advapi32 user32)
  set_property(SOURCE platform/win32/sockets.cc APPEND PROPERTY COMPILE_DEFINITIONS TAMIRAL_HAVE_OPENSSL=1)
else()
  message(STATUS "TLS: none (no OpenSSL in ${TAMIRAL_OPENSSL_PREFIX})")
endif()

add_library(tamiral_phonemes MODULE tts/phoneme_library/entry_points.cc tts/phoneme_engine.cc tts/voice_database.cc)
add_dependencies(runtime tamiral_phonemes)

include(cmake/programs.cmake)

# Installed as the folder c:\ondrel the programs and scripts name
# (cmake --install build-win --prefix c:/ondrel): the programs, the phoneme
# engine, the letters folder, the built-in voice and the Portuguese engine's
# files, and the video client's sounds.
install(TARGETS roteiro clipora-light renclip redatix RUNTIME DESTINATION .)
install(TARGETS tamiral_phonemes LIBRARY DESTINATION . RUNTIME DESTINATION .)
install(DIRECTORY data/letras/ DESTINATION som/letras FILES_MATCHING PATTERN "*.wav")
file(GLOB difones_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/data/difones/DIFONES2.*
  ${CMAKE_SOURCE_DIR}/data/difones/*.rgr
  ${CMAKE_SOURCE_DIR}/data/difones/*.exc)
install(FILES ${difones_files} DESTINATION som/difones)
file(GLOB marilatts_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/marilatts/portug.* ${CMAKE_SOURCE_DIR}/data/marilatts/br4)
install(FILES ${marilatts_files} DESTINATION marilatts)
file(GLOB clipora_sounds CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/som/*.wav)
install(FILES ${clipora_sounds} DESTINATION clipora-light/som)

if(TAMIRAL_TESTS)
  enable_testing()
  # GoogleTest from Debian's source package: there is no mingw build of it.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_gtest EXCLUDE_FROM_ALL)

  # Tests of parts only the Linux build has, each with its reason.
  set(linux_only_tests
    # X11 windows, XTest and the clipboard through an X display.
    automation/desktop_x11_test.cc
    # A BRLTTY server speaking BrlAPI.
    console/braille_brltty_test.cc
    # Shell scripts as the started programs, chmod and access(2).
    platform/launcher_test.cc
    # Drives mapped to folders, symbolic links and POSIX permissions.
    platform/file_system_test.cc
    # A made-up copy of the kernel's power supply folder.
    platform/power_status_test.cc
    # An ALSA plug-in sound card that keeps time.
    speech/marila_voice_server_test.cc
  )
  foreach(test ${linux_only_tests})
    list(REMOVE_ITEM unit_test_sources ${CMAKE_SOURCE_DIR}/${test})
  endforeach()
  add_executable(unit_tests tests/support/fake_console.cc ${unit_test_sources})
  target_link_libraries(unit_tests runtime gtest gtest_main)
  # The child program the process tests start, under several names. A
  # windowed program: a console one started by the shell would make wine
  # open a console window, which takes it seconds without a display.
  add_executable(win32_child tests/support/win32_child.cc)
  target_link_options(win32_child PRIVATE -municode -mwindows)
  add_dependencies(unit_tests win32_child)
  set_property(SOURCE platform/win32/processes_test.cc platform/win32/launcher_test.cc APPEND PROPERTY COMPILE_DEFINITIONS
    "TAMIRAL_WIN32_CHILD=\"$<TARGET_FILE:win32_child>\"")
  set_property(SOURCE tts/text_front_end_test.cc APPEND PROPERTY COMPILE_DEFINITIONS
    "TAMIRAL_DIFONES_SOURCE=\"${CMAKE_SOURCE_DIR}/data/difones\"")
  set_property(SOURCE automation/picture_commands_test.cc automation/jpeg_to_bmp_test.cc automation/jpeg_frame_test.cc
    APPEND PROPERTY COMPILE_DEFINITIONS "TAMIRAL_TEST_PICTURES=\"${CMAKE_SOURCE_DIR}/tests/pictures\"")
  set_property(SOURCE tts/marila_golden_test.cc APPEND PROPERTY COMPILE_DEFINITIONS
    "TAMIRAL_MARILATTS_SOURCE=\"${CMAKE_SOURCE_DIR}/data/marilatts\""
    "TAMIRAL_MARILATTS_GOLDEN=\"${CMAKE_SOURCE_DIR}/tests/marilatts\"")
  # Single tests left out here, each with its reason.
  set(linux_only_cases
    # Expects Linux path shapes ("folder/prog.exe") for the program to open.
    LineEditorTest.F12OpensTheWordAtTheCursor
    # Names on disk are UTF-8 bytes on Linux, UTF-16 on Windows.
    TextFileTest.AccentedNamesAreUtf8OnDisk
    # Symbolic links need a privilege on Windows.
    FolderCommandTest.ReplicaNeverWritesThroughALinkAtItsTemporaryName
    # Expects no Portuguese engine in c:\ondrel, where the Windows stage installs it.
    SpeechTest.ReconfigureChangesTheSpeedProfileOnly
    # Played for real on the clock sound card below; wine without its sound
    # driver takes half a minute to find no device.
    WaveOutTest.*
  )
  list(JOIN linux_only_cases ":" excluded_cases)
  include(GoogleTest)
  gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_FILTER "-${excluded_cases}")

  # The wave output played for real: wine's own sound driver plays into the
  # sound card that keeps time (the ALSA plug-in of the Linux tests, built
  # for this machine). Here the tests must find the card: a skip fails.
  find_program(host_compiler NAMES g++ c++)
  if(host_compiler AND EXISTS /usr/include/alsa/asoundlib.h)
    set(clock_card ${CMAKE_BINARY_DIR}/host/libclock_sound_card.so)
    add_custom_command(OUTPUT ${clock_card}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
      COMMAND ${host_compiler} -shared -fPIC -O2 -o ${clock_card} ${CMAKE_SOURCE_DIR}/tests/support/clock_sound_card.cc -lasound
      DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/clock_sound_card.cc
      COMMENT "Building the clock sound card for this machine's ALSA")
    add_custom_target(host_clock_sound_card ALL DEPENDS ${clock_card})
    file(WRITE ${CMAKE_BINARY_DIR}/host/asound.conf
      "pcm_type.clockcard { lib \"${clock_card}\" }\npcm.!default { type clockcard }\n")
    add_test(NAME wave_output.clock_card
      COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-run.sh $<TARGET_FILE:unit_tests> --gtest_filter=WaveOutTest.*)
    set_tests_properties(wave_output.clock_card PROPERTIES
      ENVIRONMENT "ALSA_CONFIG_PATH=${CMAKE_BINARY_DIR}/host/asound.conf;WINEDLLOVERRIDES=mscoree,mshtml="
      FAIL_REGULAR_EXPRESSION "SKIPPED|0 tests from 0 test suites ran")
  else()
    message(STATUS "No host compiler or ALSA headers: the wave output is not played for real")
  endif()
endif()

if(TAMIRAL_TESTS)
  # The script tests drive roteiro.exe through wine; the runner sees it as one
  # command.
  set(wine_roteiro ${CMAKE_BINARY_DIR}/roteiro-wine.sh)
  file(WRITE ${wine_roteiro} "#!/bin/sh\nexec '${CMAKE_SOURCE_DIR}/tools/wine-run.sh' '${CMAKE_BINARY_DIR}/roteiro.exe' \"$@\"\n")
  file(CHMOD ${wine_roteiro} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # Scripts that need what the Windows runtime does not have, with the reason.
  set(linux_only_scripts
    # mpv as the media player and the ALSA sequencer for MIDI.
    media_and_midi
    # espeak-ng as the platform voice.
    platform_voice_espeak
    # Starts and watches shell scripts (tests/scripts/windows has its own).
    programs_started_and_watched
  )
  if(NOT openssl_libraries)
    # Without OpenSSL every handshake fails with that reason.
    list(APPEND linux_only_scripts http_download network_tls network_tls_unverified)
  endif()
  file(GLOB script_tests ${CMAKE_SOURCE_DIR}/tests/scripts/*.rot)
  foreach(script ${script_tests})
    get_filename_component(test_name ${script} NAME_WE)
    if(test_name IN_LIST linux_only_scripts)
      continue()
    endif()
    add_test(NAME script.${test_name}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/run_script_test.sh ${wine_roteiro} ${script})
  endforeach()
  # Scripts of the Windows build alone, with the test program to start.
  file(GLOB windows_script_tests ${CMAKE_SOURCE_DIR}/tests/scripts/windows/*.rot)
  foreach(script ${windows_script_tests})
    get_filename_component(test_name ${script} NAME_WE)
    add_test(NAME script.windows.${test_name}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/run_script_test.sh ${wine_roteiro} ${script})
    set_tests_properties(script.windows.${test_name} PROPERTIES ENVIRONMENT "TAMIRAL_WIN32_CHILD=$<TARGET_FILE:win32_child>")
  endforeach()
  # The console window on a private X display, keys typed by xdotool.
  add_test(NAME window.console
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/console_window_test.sh ${wine_roteiro}
      ${CMAKE_BINARY_DIR}/console_window.png)
  set_tests_properties(window.console PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
