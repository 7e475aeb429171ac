#pragma once

#include <QPointer>

class HttpTransport;

/// A request on its way, for its sender to call off: a search the cashier has typed past, a list
/// that starts again. A default-made handle stands for no request; a copy for the same one.
class RequestHandle
{
public:
    RequestHandle() = default;

    /// Ends the request at once if it still runs: its connection closes and its handler never
    /// runs. Only a request that changes nothing (GET, HEAD) can be ended so; any other runs on,
    /// since it may have acted already and only its answer says whether it did.
    void abort();

private:
    friend class HttpTransport;
    RequestHandle(HttpTransport *transport, quint64 id);

    /// The transport, which this header cannot name without including it.
    QPointer<QObject> m_transport;
    quint64 m_id = 0;
};
