#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

// Windows are drawn offscreen unless told otherwise, and the settings they keep (filter
// choices, sizes) go to a folder of the run's own, not into the user's. Made before the
// application object and kept as long as it.
class OffscreenRun
{
public:
    OffscreenRun()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", m_settings.path().toLocal8Bit());
    }

private:
    QTemporaryDir m_settings;
};
