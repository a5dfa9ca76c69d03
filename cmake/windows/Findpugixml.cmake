# pugixml for the Windows build: the static library that scripts/pugixml-windows.sh cross-builds
# from Debian's source, in the folder it prints (pugixml_ROOT, a variable or in the environment),
# under the target name of the host's pugixml package (pugixml::pugixml). Only that folder is
# searched, never the host's /usr.
find_path(pugixml_INCLUDE_DIR pugixml.hpp PATHS "${pugixml_ROOT}/include" "$ENV{pugixml_ROOT}/include" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_library(pugixml_LIBRARY NAMES libpugixml.a PATHS "${pugixml_ROOT}/lib" "$ENV{pugixml_ROOT}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(pugixml REQUIRED_VARS pugixml_LIBRARY pugixml_INCLUDE_DIR
  REASON_FAILURE_MESSAGE "build it with scripts/pugixml-windows.sh and set pugixml_ROOT to the folder it prints")

if(pugixml_FOUND AND NOT TARGET pugixml::pugixml)
  add_library(pugixml::pugixml STATIC IMPORTED)
  set_target_properties(pugixml::pugixml PROPERTIES
    IMPORTED_LOCATION "${pugixml_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${pugixml_INCLUDE_DIR}")
endif()
