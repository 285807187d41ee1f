#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace qv {

// The single-byte "ANSI" code page of everything exchanged with the server:
// task files, request and response files, Info.pmi, reports and RTF.
// windows-1252 unless the settings name another single-byte page.
class AnsiCodec
{
public:
    // An unknown or multi-byte page name gives an invalid codec (isValid() false).
    explicit AnsiCodec(const QByteArray &codePage = defaultCodePage());

    static QByteArray defaultCodePage() { return QByteArrayLiteral("windows-1252"); }

    // The process-wide codec every subsystem uses.
    static const AnsiCodec &instance();
    // Replaces the process-wide codec; returns false (and keeps the old one) for an unusable page.
    static bool setInstanceCodePage(const QByteArray &codePage);

    bool isValid() const { return m_valid; }
    QByteArray codePage() const { return m_name; }

    // Every byte has a character, so decoding never fails.
    QString decode(QByteArrayView bytes) const;

    // Throws QvError naming the first character the page cannot hold.
    QByteArray encode(QStringView text) const;
    // Same without throwing; `badChar` receives the first character that cannot be held.
    std::optional<QByteArray> tryEncode(QStringView text, QChar *badChar = nullptr) const;
    bool canEncode(QStringView text) const;

    // The message shown for a character the page cannot hold.
    QString unmappableMessage(QChar c) const;

private:
    void buildReverse();

    QByteArray m_name;
    bool m_valid = false;
    std::array<char16_t, 256> m_toUnicode{};
    QHash<char16_t, char> m_fromUnicode; // only characters above 0x7F
};

} // namespace qv
