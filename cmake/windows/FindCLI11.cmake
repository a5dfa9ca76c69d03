# CLI11 for the Windows build: the headers of the host's libcli11-dev.
include(${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake)
tembrola_host_header_library(CLI11 CLI/CLI.hpp CLI CLI11::CLI11)
