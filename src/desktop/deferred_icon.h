#pragma once

#include "desktop/theme_icons.h"

#include <QIcon>
#include <QIconEngine>
#include <QPainter>

#include <functional>

namespace qv {

// A picture made when it is first drawn, or measured at a size it may not have. Laying
// widgets and items out asks for pictures long before anything is drawn, and making one
// can mean decoding files or searching the icon theme; most are never drawn before the
// window first shows, and many never.
//
// Header only: the explorer control library links nothing of the workstation.
class DeferredIconEngine final : public QIconEngine
{
public:
    enum class Keep {
        Once,     // made once and kept
        NotKept,  // asked of `make` each time: for makers that keep what they make and
                  // make it anew when the desktop's icon theme changes
        WhileThemeSame, // made again when the icon theme's answers may have changed:
                        // for makers that ask the theme, with a fallback that costs
    };

    // `make` gives the picture, never a null one. Measuring a square with a side up to
    // `wholeUpTo` is answered with that size, without making the picture: it is known
    // to come in, or scale down to, every such size (0: every measure makes it).
    explicit DeferredIconEngine(std::function<QIcon()> make, int wholeUpTo = 0, Keep keep = Keep::Once)
        : m_make(std::move(make))
        , m_wholeUpTo(wholeUpTo)
        , m_keep(keep)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (!m_made && size.width() == size.height() && size.width() > 0 && size.width() <= m_wholeUpTo)
            return size;
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return false; }
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    QIcon icon()
    {
        if (m_keep == Keep::NotKept)
            return m_make();
        if (m_keep == Keep::WhileThemeSame) {
            const quint64 generation = ThemeIcons::generation();
            if (m_made && generation == m_generation)
                return m_icon;
            m_generation = generation;
        } else if (m_made) {
            return m_icon;
        }
        m_icon = m_make();
        m_made = true;
        return m_icon;
    }

    std::function<QIcon()> m_make;
    int m_wholeUpTo;
    Keep m_keep;
    bool m_made = false;
    quint64 m_generation = 0;
    QIcon m_icon;
};

inline QIcon DeferredIcon(std::function<QIcon()> make, int wholeUpTo = 0,
                          DeferredIconEngine::Keep keep = DeferredIconEngine::Keep::Once)
{
    return QIcon(new DeferredIconEngine(std::move(make), wholeUpTo, keep));
}

} // namespace qv
