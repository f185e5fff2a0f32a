# Start-up, main window, menus, placement, splash, About, start-up password.
target_sources(abitorium_core PRIVATE
  appfolders.h appfolders.cpp
  workmodes.h workmodes.cpp
  startup.h startup.cpp
  placement.h placement.cpp
  password.h password.cpp
  passwordcli.h passwordcli.cpp
  commandcodes.h commandcodes.cpp
  dbfilecommands.h dbfilecommands.cpp
  signalquit.h signalquit.cpp
)
target_sources(abitorium_gui PRIVATE
  childwindow.h
  mainwindow.h
  openers.h openers.cpp
  applogo.h applogo.cpp
  frmsplash.h frmsplash.cpp
  frmabout.h frmabout.cpp
  frmlogin.h frmlogin.cpp
  frmmain.h frmmain.cpp
  appstart.h appstart.cpp
)
