# Run by the build (cmake -P): puts the picture of every row of MAP into OUT/<list>/<number>.png, copied from a
# PNG of the icon themes under THEMES or converted from an SVG by RSVG (rsvg-convert), and writes
# OUT/builtin_icons.qrc listing them. Fails on the first theme file that is missing or cannot be converted.

file(STRINGS ${MAP} rows REGEX "^[^#]")
file(MAKE_DIRECTORY ${OUT}/usr ${OUT}/ctrl)
set(qrc "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/builtin\">\n")
foreach(row IN LISTS rows)
  if(NOT row MATCHES "^(usr|ctrl)\t([0-9]+)\t[^\t]+\t([^\t/]+)\t([^\t]+\\.(png|svg))$")
    message(FATAL_ERROR "icons/map.tsv: malformed row \"${row}\"")
  endif()
  set(name ${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.png)
  set(source ${THEMES}/${CMAKE_MATCH_3}/${CMAKE_MATCH_4})
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "icons/map.tsv: ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}: the theme file ${source} is missing "
                        "(scripts/setup.sh installs the icon themes)")
  endif()
  if(CMAKE_MATCH_5 STREQUAL "svg")
    execute_process(COMMAND ${RSVG} --width 16 --height 16 --output ${OUT}/${name} ${source}
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "icons/map.tsv: ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}: rsvg-convert failed on ${source}: ${err}")
    endif()
  else()
    file(COPY_FILE ${source} ${OUT}/${name})
  endif()
  string(APPEND qrc "  <file>${name}</file>\n")
endforeach()
string(APPEND qrc "</qresource>\n</RCC>\n")
file(WRITE ${OUT}/builtin_icons.qrc "${qrc}")
