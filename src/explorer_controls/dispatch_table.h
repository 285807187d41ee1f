#pragma once

#include "explorer_controls/explorer_contract.h"

#include <QHash>
#include <QPair>

#include <functional>
#include <span>

namespace qv::shelvix {

// Converts a late-bound argument to the automation type the member declares; false when
// it cannot be (a type mismatch for the caller).
bool convertArgument(const QVariant &in, VarType type, QVariant *out);

// One class's dispatch interface: the members of its contract table, each bound to a
// handler of the control. Calls are checked against the table (member, accessor kind,
// argument count and types) before the handler runs.
template <class Control>
class DispatchTable
{
public:
    using Handler = std::function<DispResult(Control &, const QVariantList &args, QVariant *result)>;

    explicit DispatchTable(std::span<const MemberInfo> members)
        : m_members(members)
    {
    }

    void bind(DispId id, InvokeKind kind, Handler handler) { m_handlers.insert(qMakePair(id, int(kind)), std::move(handler)); }

    bool isBound(DispId id, InvokeKind kind) const { return m_handlers.contains(qMakePair(id, int(kind))); }

    DispResult invoke(Control &control, DispId id, InvokeKind kind, const QVariantList &args, QVariant *result) const
    {
        const MemberInfo *member = findMember(m_members, id, kind);
        const auto handler = m_handlers.constFind(qMakePair(id, int(kind)));
        if (!member || handler == m_handlers.constEnd())
            return DispResult::MemberNotFound;
        if (args.size() != member->paramCount)
            return DispResult::BadParamCount;
        QVariantList converted;
        converted.reserve(args.size());
        for (int i = 0; i < member->paramCount; ++i) {
            QVariant value;
            if (!convertArgument(args.at(i), member->params[std::size_t(i)].type, &value))
                return DispResult::TypeMismatch;
            converted << value;
        }
        QVariant ignored;
        return (*handler)(control, converted, result ? result : &ignored);
    }

private:
    std::span<const MemberInfo> m_members;
    QHash<QPair<DispId, int>, Handler> m_handlers;
};

} // namespace qv::shelvix
