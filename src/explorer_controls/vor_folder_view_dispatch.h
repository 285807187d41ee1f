#pragma once

#include "explorer_controls/vor_folder_view.h"

#include "explorer_controls/view_dispatch.h"

namespace qv::shelvix {


// The VorFolderView class as the host sees it. It persists nothing: its set-up runs
// when it is created.
class VorFolderViewDispatch final : public ViewDispatch<VorFolderView>
{
public:
    explicit VorFolderViewDispatch(QWidget *parent);

    QString progId() const override;
    DispResult invoke(DispId member, InvokeKind kind, const QVariantList &args, QVariant *result) override;
    void initNewProperties() override {}
    void readProperties(const QVariantMap &) override {}
    QVariantMap writeProperties() const override { return {}; }
};

} // namespace qv::shelvix
