# The data files the installation brings beside the program, made by a build-time tool: the alarm sound, the
# tips of the day of both languages (from the language table) and the brush bitmaps of the list; beside them the
# help files, copied from help/.
add_executable(vantrel_mkdata ${PROJECT_SOURCE_DIR}/tools/mkdata/main.cpp)
target_link_libraries(vantrel_mkdata PRIVATE vantrel_lang vantrel_platform)
set_target_properties(vantrel_mkdata PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(VANTREL_DATA_FILES ${VANTREL_BIN}/sound/alarm.wav ${VANTREL_BIN}/tips/eng/vantrel.tts
                       ${VANTREL_BIN}/tips/rus/vantrel.tts)
foreach(colour Gray Yellow Green Red Blue)
  foreach(variant "" 1 2 3)
    list(APPEND VANTREL_DATA_FILES ${VANTREL_BIN}/images/Brush${colour}${variant}.bmp)
  endforeach()
endforeach()
add_custom_command(
  OUTPUT ${VANTREL_DATA_FILES}
  COMMAND vantrel_mkdata ${VANTREL_LANG_TABLE} ${VANTREL_BIN}
  DEPENDS vantrel_mkdata ${VANTREL_LANG_TABLE}
  COMMENT "The alarm sound, the tips of the day and the brush bitmaps beside the program"
  VERBATIM)
# The help files: the user guide in both languages as one HTML page (opened in the desktop's browser) and the
# list of changes as a UTF-8 text file.
foreach(f vantrel.html WhatsNew.txt)
  add_custom_command(
    OUTPUT ${VANTREL_BIN}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/help/${f} ${VANTREL_BIN}/${f}
    DEPENDS ${PROJECT_SOURCE_DIR}/help/${f}
    VERBATIM)
  list(APPEND VANTREL_DATA_FILES ${VANTREL_BIN}/${f})
endforeach()
add_custom_target(vantrel_data_files ALL DEPENDS ${VANTREL_DATA_FILES})
add_dependencies(vantrel vantrel_data_files)
add_dependencies(vantrel_test vantrel_data_files)
