# The program on Windows, included from app/: a window program (no console
# beside the window) carrying its icon, a version record and a manifest that
# asks for version 6 of the common controls and to run as the invoking user.
# MinGW's run time starts a window program at main() itself, the one this
# program has, without the arguments Qt's entry point would pass it.
set_target_properties(qrbmp PROPERTIES WIN32_EXECUTABLE ON qt_no_entrypoint ON)

set(windows_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
set(icon ${CMAKE_CURRENT_BINARY_DIR}/icons/qrbmp.ico)
set(icon_pngs)
foreach(side 16 24 32 48 256)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/qrbmp-${side}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons
    COMMAND rsvg-convert --width ${side} --height ${side} --output ${png}
      ${CMAKE_CURRENT_SOURCE_DIR}/qrbmp.svg
    DEPENDS qrbmp.svg)
  list(APPEND icon_pngs ${png})
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${icon}
  COMMAND Python3::Interpreter ${windows_dir}/ico.py ${icon} ${icon_pngs}
  DEPENDS ${windows_dir}/ico.py ${icon_pngs})

set(manifest ${windows_dir}/qrbmp.manifest)
configure_file(${windows_dir}/qrbmp.rc.in ${CMAKE_CURRENT_BINARY_DIR}/qrbmp.rc @ONLY)
target_sources(qrbmp PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/qrbmp.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/qrbmp.rc PROPERTIES
  OBJECT_DEPENDS "${icon};${manifest}")
install(TARGETS qrbmp RUNTIME DESTINATION .)
