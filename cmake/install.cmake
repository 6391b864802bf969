# Installs the program with its desktop entry and the hicolor icons that the entry names.
include(GNUInstallDirs)

install(TARGETS movra-downloader RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/data/de.movra.downloader.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# 128x128@2x.png is drawn at 256 pixels.
foreach(icon IN ITEMS "32x32.png:32x32" "128x128.png:128x128" "128x128@2x.png:256x256")
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES "${PROJECT_SOURCE_DIR}/icons/${file}"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps"
          RENAME de.movra.downloader.png)
endforeach()

# The embedded fonts' licences travel with the program, as the fonts' licences ask.
install(FILES "${PROJECT_SOURCE_DIR}/ui/node_modules/@fontsource/jost/LICENSE"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}" RENAME Jost-OFL-1.1.txt)
install(FILES "${PROJECT_SOURCE_DIR}/ui/node_modules/material-icons/LICENSE"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}" RENAME Material-Icons-Apache-2.0.txt)
