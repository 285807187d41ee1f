#pragma once

#include <QObject>
#include <QString>

namespace qv::test {

// The child of `parent` named `name`; a test cannot go on without it.
template<typename T>
T *namedChild(const QObject &parent, const char *name)
{
    T *w = parent.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

} // namespace qv::test
