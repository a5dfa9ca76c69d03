# A header-only library of the host's /usr/include, for the cross build. Only the library's own
# folder is exposed (linked into the build folder), so the host's C library headers in /usr/include
# never shadow the cross compiler's.
macro(tembrola_host_header_library package header folder target)
  find_path(${package}_INCLUDE_DIR ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(${package}_INCLUDE_DIR AND NOT TARGET ${target})
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/host-headers/${package}")
    file(CREATE_LINK "${${package}_INCLUDE_DIR}/${folder}" "${CMAKE_BINARY_DIR}/host-headers/${package}/${folder}" SYMBOLIC)
    add_library(${target} INTERFACE IMPORTED)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/host-headers/${package}")
  endif()
  include(FindPackageHandleStandardArgs)
  find_package_handle_standard_args(${package} REQUIRED_VARS ${package}_INCLUDE_DIR)
endmacro()
