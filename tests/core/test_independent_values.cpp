// The scramblers, the text cipher and the edit-password digest against values that a
// separate script (data/independent/make_expected.py) computed from the description of
// the algorithms, with key material of its own: the other tests' expected values were
// taken from this code, so these are what keeps a wrong value from being re-pinned.

#include "core/key_material.h"
#include "core/ports/clock.h"
#include "core/text_cipher.h"
#include "core/text_scramblers.h"
#include "platform/ansi_codec.h"
#include "test_files.h"

#include <QFile>
#include <QQueue>
#include <QTest>

using namespace qv;

namespace {

// Gives back the codes it was handed, in order.
class ScriptedRandom final : public RandomSource
{
public:
    // Registers itself as the random source in use, so scrambling done while the object lives
    // draws from the script. The destructor takes it out again, which makes the object's scope
    // matter.
    explicit ScriptedRandom(const QByteArray &codes)
    {
        // The cast keeps codes from 128 up positive where char is signed: byte E9 is queued as
        // 233.
        for (const char c : codes)
            m_codes.enqueue(uchar(c));
        RandomSource::setInstance(this);
    }
    ~ScriptedRandom() override { RandomSource::setInstance(nullptr); }
    // Each call takes one code from the front, reduced to the bound. An empty queue answers 0, so
    // used() says that no code was left over, not how many were asked for.
    quint32 bounded(quint32 bound) override { return m_codes.isEmpty() ? 0 : m_codes.dequeue() % bound; }
    bool used() const { return m_codes.isEmpty(); }

private:
    QQueue<quint32> m_codes;
};

// A field is written in hexadecimal, and a lone dash means an empty value.
QByteArray field(const QByteArray &text)
{
    return text == "-" ? QByteArray() : QByteArray::fromHex(text);
}

QString ansi(const QByteArray &bytes)
{
    return AnsiCodec::instance().decode(bytes);
}

} // namespace

class TestIndependentValues : public QObject
{
    Q_OBJECT

    // The lines of expected.txt of one kind, split at tabs.
    static QList<QList<QByteArray>> rows(const char *kind)
    {
        QFile f(test::dataPath(QStringLiteral("independent/expected.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QList<QByteArray>> out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            // A blank line splits into one empty part, so first() is valid for it and it matches
            // no kind.
            const QList<QByteArray> parts = line.split('\t');
            if (parts.first() == kind)
                out << parts.mid(1);
        }
        return out;
    }

    static void addRows(const char *kind, int fields)
    {
        QTest::addColumn<QList<QByteArray>>("values");
        const QList<QList<QByteArray>> all = rows(kind);
        // An unreadable file also ends here, as rows() returns an empty list for it; otherwise a
        // test without rows could pass unnoticed.
        QVERIFY2(!all.isEmpty(), kind);
        int n = 0;
        for (const QList<QByteArray> &r : all) {
            // The tests index into the values without looking at the size, so a row with a missing
            // field has to stop here.
            QVERIFY(r.size() == fields);
            QList<QByteArray> values;
            for (const QByteArray &f : r)
                values << field(f);
            QTest::addRow("%s %d", kind, ++n) << values;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected values hold for this key material and not for the built-in defaults, so it
        // must be in use before the first comparison.
        const QString error = KeyMaterial::loadFromFile(test::dataPath(QStringLiteral("independent/key_material.txt")));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase() { KeyMaterial::resetToDefaults(); }

    void schemeBScrambling_data() { addRows("value", 2); }
    void schemeBScrambling()
    {
        // No filler is scripted here, so the rows need texts of five or more characters; shorter
        // ones draw random codes and would give other digits on each run.
        QFETCH(QList<QByteArray>, values);
        const QString text = ansi(values.at(0));
        const QString expected = QString::fromLatin1(values.at(1).toHex().toUpper());
        QCOMPARE(ScrambleValue(text, u"E"), expected);
        QCOMPARE(ScrambleValue(expected, u"D"), text);
    }

    void schemeAScrambling_data() { addRows("text", 3); }
    void schemeAScrambling()
    {
        QFETCH(QList<QByteArray>, values);
        const QByteArray &text = values.at(0);
        const QByteArray &block = values.at(2);
        {
            // The same filler as the script drew.
            ScriptedRandom filler(values.at(1));
            QCOMPARE(ScrambleText(text, u"E").toHex(), block.toHex());
            // A code left over would mean that the filler was drawn in another number than the
            // script assumed. The block ends the filler's life before the unscrambling below.
            QVERIFY(filler.used());
        }
        QCOMPARE(ScrambleText(block, u"D").toHex(), text.toHex());
    }

    void editPasswordDigest_data() { addRows("digest", 2); }
    void editPasswordDigest()
    {
        QFETCH(QList<QByteArray>, values);
        QCOMPARE(EditPasswordDigest(ansi(values.at(0)), EditPasswordSuffix()), QString::fromLatin1(values.at(1)));
    }

    void decipheringTheScriptsCiphertext_data() { addRows("decrypt", 2); }
    void decipheringTheScriptsCiphertext()
    {
        QFETCH(QList<QByteArray>, values);
        const std::optional<QString> plain = DecryptText(QString::fromLatin1(values.at(1)));
        // The optional must hold a value before it is dereferenced in the next comparison.
        QVERIFY(plain);
        QCOMPARE(*plain, ansi(values.at(0)));
    }
};

QTEST_GUILESS_MAIN(TestIndependentValues)
#include "test_independent_values.moc"
