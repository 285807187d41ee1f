#pragma once

#include <QSettings>
#include <QTemporaryDir>

namespace qv::bench {

// The program's settings in a temporary folder for as long as the object lives, not
// the user's.
class TemporarySettings
{
public:
    TemporarySettings()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    }

private:
    QTemporaryDir m_dir;
};

} // namespace qv::bench
