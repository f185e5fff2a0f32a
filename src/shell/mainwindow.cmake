# What every window asks of the program around it: folders, working modes, the main
# window's placement, the start-up password, the file menu's work on the working file, and
# the main window and its child windows as other windows see them.
target_sources(abitorium_core PRIVATE
  appfolders.h appfolders.cpp
  workmodes.h workmodes.cpp
  placement.h placement.cpp
  password.h password.cpp
  dbfilecommands.h dbfilecommands.cpp
)
target_sources(abitorium_gui PRIVATE
  childwindow.h
  mainwindow.h mainwindow.cpp
)
