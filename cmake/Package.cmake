# The new-database package beside the program, built from src/db/schema/db.sql:
# db.tsf (a ZIP holding the schema script db.sql) and db.dbz (a database archive of the seed rows).
add_executable(mkpackage ${PROJECT_SOURCE_DIR}/tools/mkpackage/main.cpp)
target_link_libraries(mkpackage PRIVATE vantrel_db)
set_target_properties(mkpackage PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(VANTREL_DB_SQL ${PROJECT_SOURCE_DIR}/src/db/schema/db.sql)
add_custom_command(
  OUTPUT ${VANTREL_BIN}/db.tsf ${VANTREL_BIN}/db.dbz
  COMMAND mkpackage ${VANTREL_DB_SQL} ${VANTREL_BIN}
  DEPENDS mkpackage ${VANTREL_DB_SQL}
  COMMENT "New-database package db.tsf and db.dbz"
  VERBATIM)
add_custom_target(vantrel_package ALL DEPENDS ${VANTREL_BIN}/db.tsf ${VANTREL_BIN}/db.dbz)
add_dependencies(vantrel vantrel_package)
add_dependencies(vantrel_test vantrel_package)

# The folders of the card-tab layouts of object types, one per object group (the program writes into them but
# does not make them).
foreach(g RANGE 0 4)
  file(MAKE_DIRECTORY ${VANTREL_BIN}/types/${g})
endforeach()

# The team's database on a network server from the same package (scripts/team-db.sh runs it).
add_executable(vantrel_teamdb ${PROJECT_SOURCE_DIR}/tools/teamdb/main.cpp)
target_link_libraries(vantrel_teamdb PRIVATE vantrel_admin)
set_target_properties(vantrel_teamdb PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_dependencies(vantrel_teamdb vantrel_package)
