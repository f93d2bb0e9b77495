# The built-in pictures of usrImageList and ctrlImageList: the theme files that map.tsv names, copied (PNG) or
# converted (SVG) at build time and compiled into the library vantrel_builtin_icons as the resource folders
# :/builtin/usr and :/builtin/ctrl, one <n>.png per image number. No picture file is kept in the sources.

set(VANTREL_ICON_MAP ${CMAKE_CURRENT_LIST_DIR}/map.tsv)
set(VANTREL_GLYPH_MAP ${CMAKE_CURRENT_LIST_DIR}/glyphs.tsv)
set(VANTREL_ICON_THEMES /usr/share/icons CACHE PATH "Folder of the installed icon themes")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VANTREL_ICON_MAP} ${VANTREL_GLYPH_MAP})

set(_icons_out ${CMAKE_BINARY_DIR}/builtin_icons)
set(_icons_pictures)
set(_icons_sources)
set(_icons_next_usr 0)
set(_icons_next_ctrl 0)
set(_icons_svg FALSE)
file(STRINGS ${VANTREL_ICON_MAP} _icons_rows REGEX "^[^#]")
foreach(_row IN LISTS _icons_rows)
  if(NOT _row MATCHES "^(usr|ctrl)\t([0-9]+)\t[^\t]+\t([^\t/]+)\t([^\t]+\\.(png|svg))$")
    message(FATAL_ERROR "icons/map.tsv: malformed row \"${_row}\" (five tab-separated fields, no semicolons)")
  endif()
  set(_list ${CMAKE_MATCH_1})
  set(_number ${CMAKE_MATCH_2})
  set(_source ${VANTREL_ICON_THEMES}/${CMAKE_MATCH_3}/${CMAKE_MATCH_4})
  if(CMAKE_MATCH_5 STREQUAL "svg")
    set(_icons_svg TRUE)
  endif()
  if(NOT _number EQUAL _icons_next_${_list})
    message(FATAL_ERROR "icons/map.tsv: ${_list} ${_number} follows ${_list} ${_icons_next_${_list}}: "
                        "the numbers of a list run from 0 up without gaps or repeats")
  endif()
  math(EXPR _icons_next_${_list} "${_number} + 1")
  if(NOT EXISTS ${_source})
    message(FATAL_ERROR "icons/map.tsv: ${_list} ${_number}: the theme file ${_source} is missing "
                        "(scripts/setup.sh installs the icon themes)")
  endif()
  list(APPEND _icons_sources ${_source})
  list(APPEND _icons_pictures ${_icons_out}/${_list}/${_number}.png)
endforeach()

# The glyphs: copied as they are (an SVG stays scalable).
file(STRINGS ${VANTREL_GLYPH_MAP} _glyph_rows REGEX "^[^#]")
foreach(_row IN LISTS _glyph_rows)
  if(NOT _row MATCHES "^([a-z0-9-]+)\t([^\t/]+)\t([^\t]+\\.(png|svg))$")
    message(FATAL_ERROR "icons/glyphs.tsv: malformed row \"${_row}\" (three tab-separated fields)")
  endif()
  set(_source ${VANTREL_ICON_THEMES}/${CMAKE_MATCH_2}/${CMAKE_MATCH_3})
  if(NOT EXISTS ${_source})
    message(FATAL_ERROR "icons/glyphs.tsv: ${CMAKE_MATCH_1}: the theme file ${_source} is missing "
                        "(scripts/setup.sh installs the icon themes)")
  endif()
  list(APPEND _icons_sources ${_source})
  list(APPEND _icons_pictures ${_icons_out}/glyph/${CMAKE_MATCH_1}.${CMAKE_MATCH_4})
endforeach()

set(_icons_rsvg "")
if(_icons_svg)
  find_program(RSVG_CONVERT rsvg-convert)
  if(NOT RSVG_CONVERT)
    message(FATAL_ERROR "icons/map.tsv names SVG files, and rsvg-convert (librsvg2-bin) is missing")
  endif()
  set(_icons_rsvg ${RSVG_CONVERT})
endif()

add_custom_command(
  OUTPUT ${_icons_out}/builtin_icons.qrc ${_icons_out}/glyph/names.tsv ${_icons_pictures}
  COMMAND ${CMAKE_COMMAND} -DMAP=${VANTREL_ICON_MAP} -DGLYPHS=${VANTREL_GLYPH_MAP} -DTHEMES=${VANTREL_ICON_THEMES} -DOUT=${_icons_out}
          -DRSVG=${_icons_rsvg} -P ${CMAKE_CURRENT_LIST_DIR}/assemble.cmake
  DEPENDS ${VANTREL_ICON_MAP} ${VANTREL_GLYPH_MAP} ${CMAKE_CURRENT_LIST_DIR}/assemble.cmake ${_icons_sources}
  COMMENT "Assembling the built-in icons from the installed icon themes"
  VERBATIM)
add_custom_command(
  OUTPUT ${_icons_out}/qrc_builtin_icons.cpp
  COMMAND Qt6::rcc --name builtin_icons --output ${_icons_out}/qrc_builtin_icons.cpp ${_icons_out}/builtin_icons.qrc
  DEPENDS ${_icons_out}/builtin_icons.qrc ${_icons_out}/glyph/names.tsv ${_icons_pictures}
  VERBATIM)
add_library(vantrel_builtin_icons STATIC ${_icons_out}/qrc_builtin_icons.cpp)
set_target_properties(vantrel_builtin_icons PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_link_libraries(vantrel_builtin_icons PUBLIC Qt6::Core)
