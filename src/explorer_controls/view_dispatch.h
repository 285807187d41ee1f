#pragma once

#include "explorer_controls/explorer_contract.h"

#include <QPointer>

namespace qv::shelvix {

// What the dispatch adapters of the two controls share: the adapter owns its view,
// hands it to the host as the control's widget and gives it the host's event sink.
// Each adapter adds its own member table and property steps.
template<typename View>
class ViewDispatch : public DispatchControl
{
public:
    ~ViewDispatch() override { delete m_view; }

    QWidget *widget() override { return m_view; }
    void advise(EventSink *sink) override
    {
        if (m_view)
            m_view->setEventSink(sink);
    }

    View *view() const { return m_view; }

protected:
    explicit ViewDispatch(View *view)
        : m_view(view)
    {
    }

    QPointer<View> m_view;
};

} // namespace qv::shelvix
