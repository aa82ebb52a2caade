# Finds the libraries outside Qt and gives each one imported target:
#   Qt5Keychain::Qt5Keychain  the QtKeychain CMake package (Debian: qtkeychain-qt5-dev; vcpkg: qtkeychain)
#   Modbus::Modbus            libmodbus: its CMake package, else pkg-config, else a plain search
#   Qwt::Qwt                  Qwt for Qt 5: pkg-config, else a plain search
# Hints for installs outside the usual places (a vcpkg tree is found through its toolchain file already):
#   ONX_MODBUS_ROOT  prefix holding include/modbus/modbus.h (or include/modbus.h) and the library
#   ONX_QWT_ROOT     prefix holding include/qwt/qwt_plot.h (or include/qwt_plot.h) and the library
set(ONX_MODBUS_ROOT "" CACHE PATH "Prefix of a libmodbus install that is not found by itself")
set(ONX_QWT_ROOT "" CACHE PATH "Prefix of a Qwt (Qt 5) install that is not found by itself")

find_package(Qt5Keychain CONFIG REQUIRED)
find_package(PkgConfig QUIET)

# libmodbus
find_package(libmodbus CONFIG QUIET)
if(TARGET modbus)
  add_library(Modbus::Modbus ALIAS modbus)
elseif(PKG_CONFIG_FOUND AND NOT ONX_MODBUS_ROOT)
  pkg_check_modules(MODBUS IMPORTED_TARGET libmodbus)
endif()
if(NOT TARGET Modbus::Modbus)
  if(TARGET PkgConfig::MODBUS)
    add_library(Modbus::Modbus ALIAS PkgConfig::MODBUS)
  else()
    find_path(ONX_MODBUS_INCLUDE_DIR modbus.h HINTS ${ONX_MODBUS_ROOT} PATH_SUFFIXES include/modbus include modbus
              REQUIRED)
    find_library(ONX_MODBUS_LIBRARY NAMES modbus libmodbus HINTS ${ONX_MODBUS_ROOT} PATH_SUFFIXES lib REQUIRED)
    add_library(Modbus::Modbus UNKNOWN IMPORTED)
    set_target_properties(Modbus::Modbus PROPERTIES IMPORTED_LOCATION ${ONX_MODBUS_LIBRARY}
                          INTERFACE_INCLUDE_DIRECTORIES ${ONX_MODBUS_INCLUDE_DIR})
    if(WIN32)
      set_property(TARGET Modbus::Modbus APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32)
    endif()
  endif()
endif()

# Qwt
if(PKG_CONFIG_FOUND AND NOT ONX_QWT_ROOT)
  pkg_check_modules(QWT QUIET IMPORTED_TARGET Qt5Qwt6)
endif()
if(TARGET PkgConfig::QWT)
  add_library(Qwt::Qwt ALIAS PkgConfig::QWT)
else()
  find_path(ONX_QWT_INCLUDE_DIR qwt_plot.h HINTS ${ONX_QWT_ROOT} PATH_SUFFIXES include/qwt include qwt qwt-qt5
            REQUIRED)
  find_library(ONX_QWT_LIBRARY NAMES qwt-qt5 qwt HINTS ${ONX_QWT_ROOT} PATH_SUFFIXES lib REQUIRED)
  add_library(Qwt::Qwt UNKNOWN IMPORTED)
  set_target_properties(Qwt::Qwt PROPERTIES IMPORTED_LOCATION ${ONX_QWT_LIBRARY}
                        INTERFACE_INCLUDE_DIRECTORIES ${ONX_QWT_INCLUDE_DIR}
                        INTERFACE_LINK_LIBRARIES Qt5::Widgets)
  # A Qwt DLL wants its import declarations.
  if(WIN32 AND NOT ONX_QWT_LIBRARY MATCHES "\\.a$")
    set_property(TARGET Qwt::Qwt APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS QWT_DLL)
  endif()
endif()
