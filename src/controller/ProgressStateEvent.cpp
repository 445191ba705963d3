/*
 * Builds the progress event that carries one report's state and record, and the delivery that
 * posts these events to a single receiver.
 */
#include "controller/ProgressStateEvent.h"

#include <QCoreApplication>

ProgressStateEvent::ProgressStateEvent(int state, std::unique_ptr<ResourceManagerProgressInfoBase> record)
    : QEvent(kType), state_(state), record_(std::move(record)) {}

ProgressStateEvent::~ProgressStateEvent() = default;

ProgressStatePoster::Delivery ProgressStateEvent::PostingTo(QObject* receiver) {
    return [receiver](int state, std::unique_ptr<ResourceManagerProgressInfoBase> record) {
        // Qt's postEvent takes ownership of the heap event, so the moved-in record is freed along
        // with it.
        QCoreApplication::postEvent(receiver, new ProgressStateEvent(state, std::move(record)));
    };
}
