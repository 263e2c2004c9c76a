# hostkit as an installed CMake package: the dev and plugin components go into
# a prefix of their own, a project outside this tree finds OrvoRidevu there
# (config and version file), builds against OrvoRidevu::hostkit and loads the
# installed plugin. An instrumented build's library needs the consumer
# instrumented the same way.
add_test(NAME install.hostkit_consumer
  COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${PROJECT_BINARY_DIR}
    -DPREFIX=${PROJECT_BINARY_DIR}/test-install/prefix
    -DWORK=${PROJECT_BINARY_DIR}/test-install/consumer
    -DCONSUMER=${CMAKE_CURRENT_LIST_DIR}/consumer
    -DPLUGIN_DIR=${ORVO_INSTALL_FFGLDIR}
    -DCONFIG=$<CONFIG>
    "-DCONSUMER_FLAGS=${ORVO_SANITIZE_FLAGS}"
    -P ${CMAKE_CURRENT_LIST_DIR}/RunConsumer.cmake)
set_tests_properties(install.hostkit_consumer PROPERTIES
  ENVIRONMENT "${ORVO_TEST_ENV}" LABELS slow TIMEOUT 600)
