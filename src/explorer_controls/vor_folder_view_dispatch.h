#pragma once

#include "explorer_controls/vor_folder_view.h"

#include "explorer_controls/explorer_contract.h"

#include <QPointer>

namespace qv::shelvix {


// The VorFolderView class as the host sees it. It persists nothing: its set-up runs
// when it is created.
class VorFolderViewDispatch final : public DispatchControl
{
public:
    explicit VorFolderViewDispatch(QWidget *parent);
    ~VorFolderViewDispatch() override;

    QWidget *widget() override;
    QString progId() const override;
    DispResult invoke(DispId member, InvokeKind kind, const QVariantList &args, QVariant *result) override;
    void advise(EventSink *sink) override;
    void initNewProperties() override {}
    void readProperties(const QVariantMap &) override {}
    QVariantMap writeProperties() const override { return {}; }

    VorFolderView *view() const { return m_view; }

private:
    QPointer<VorFolderView> m_view;
};

} // namespace qv::shelvix
