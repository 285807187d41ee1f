#pragma once

#include <QObject>
#include <QString>

namespace qv::shelvix {

// The folder object the tree hands out with its folder-click event.
class TreeFolder final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FullPath READ FullPath CONSTANT)
    Q_PROPERTY(QString DisplayName READ DisplayName CONSTANT)
public:
    TreeFolder(QString fullPath, QString displayName, QObject *parent)
        : QObject(parent)
        , m_fullPath(std::move(fullPath))
        , m_displayName(std::move(displayName))
    {
    }
    QString FullPath() const { return m_fullPath; }
    QString DisplayName() const { return m_displayName; }

private:
    QString m_fullPath;
    QString m_displayName;
};

} // namespace qv::shelvix
