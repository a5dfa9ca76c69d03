# nlohmann-json for the Windows build: the headers of the host's nlohmann-json3-dev.
include(${CMAKE_CURRENT_LIST_DIR}/HostHeaders.cmake)
tembrola_host_header_library(nlohmann_json nlohmann/json.hpp nlohmann nlohmann_json::nlohmann_json)
