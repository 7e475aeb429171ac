#include "request_handle.h"

#include "http_transport.h"

RequestHandle::RequestHandle(HttpTransport *transport, quint64 id)
    : m_transport(transport), m_id(id)
{}

void RequestHandle::abort()
{
    if (m_transport)
        static_cast<HttpTransport *>(m_transport.get())->abort(m_id);
    m_transport.clear();
}
