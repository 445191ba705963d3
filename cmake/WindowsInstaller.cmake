# The player's installer of the Windows launcher (packaging/windows/Tolmqrvo.nsi), made with
# NSIS's makensis from the launcher, the entrance program and the launcher's icon:
#   cmake --build build-windows --target tolm-installer   ->   build-windows/Tolmqrvo-setup-<version>.exe
# The programs go in without their debug information (build-windows/installer/).
find_program(TOLM_MAKENSIS makensis REQUIRED)
set(script ${PROJECT_SOURCE_DIR}/packaging/windows/Tolmqrvo.nsi)
set(staged ${CMAKE_BINARY_DIR}/installer)
set(installer ${CMAKE_BINARY_DIR}/Tolmqrvo-setup-${PROJECT_VERSION}.exe)
add_custom_command(OUTPUT ${installer}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}
    COMMAND ${CMAKE_STRIP} -o ${staged}/Tolmqrvo.exe $<TARGET_FILE:Tolmqrvo>
    COMMAND ${CMAKE_STRIP} -o ${staged}/tolm-entrance.exe $<TARGET_FILE:tolm-entrance>
    COMMAND ${TOLM_MAKENSIS} -V2 -WX -INPUTCHARSET UTF8 -DBIN=${staged} -DICON=${TOLM_LAUNCHER_ICON} -DVERSION=${PROJECT_VERSION}
        -DOUTFILE=${installer} ${script}
    DEPENDS Tolmqrvo tolm-entrance ${script} ${TOLM_LAUNCHER_ICON}
    COMMENT "Making the installer" VERBATIM)
add_custom_target(tolm-installer DEPENDS ${installer})
