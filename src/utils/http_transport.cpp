/*
 * Runs HTTP requests through libcurl's multi interface, driven by Qt's event loop. send() builds a
 * Transfer around an easy handle and adds it to the set; through Callbacks libcurl then says which
 * sockets and what timer it waits for, and their signals lead through socketReady() and
 * drainCompleted() to finish(). Answers, failures and refusals alike go to deliver(), which queues
 * the caller's callback. m_transfers owns the running exchanges by easy handle, while m_pending
 * follows a request by id until its callback runs or is dropped, so abort() works at either stage.
 */
#include "http_transport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <limits>
#include <vector>

Q_LOGGING_CATEGORY(lcHttp, "tillwise.http")

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 maxCaFileBytes = 4 * 1024 * 1024;

// The header keeps the set as a void pointer and so needs no curl include; the real type comes
// back here.
CURLM *multiOf(void *multi)
{
    return static_cast<CURLM *>(multi);
}

/// An RFC 9110 token: what a method or a header name may consist of.
bool isToken(const QByteArray &text)
{
    static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               extra.find(c) != std::string_view::npos;
    });
}

// A line break would let a value start another header, and a NUL would cut short the C string
// given to curl_slist_append().
bool isHeaderValue(const QByteArray &value)
{
    return std::none_of(value.begin(), value.end(),
                        [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

bool namesHeader(const QList<QPair<QByteArray, QByteArray>> &headers, QByteArrayView name)
{
    return std::any_of(headers.begin(), headers.end(), [name](const auto &header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

/// Why a request cannot go out as given; empty when it can.
QString refusal(const HttpRequest &request)
{
    if (!isToken(request.method))
        return u"not a request method"_s;
    const QString scheme = request.url.scheme();
    if (!request.url.isValid() || request.url.host().isEmpty() ||
        (scheme != u"http" && scheme != u"https"))
        return u"not an absolute http(s) URL"_s;
    for (const auto &[name, value] : request.headers) {
        if (!isToken(name) || !isHeaderValue(value))
            return u"malformed header"_s;
        // The transport frames the body itself; a second say would corrupt the exchange.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 ||
            name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            return u"framing header given"_s;
    }
    return {};
}

// Refused means no connection came about, so the request was not sent. Dropped means the exchange
// broke while sending or receiving, so the back end may have acted on it. A time-out can fall on
// either side.
HttpResult::Status statusOf(CURLcode code)
{
    using Status = HttpResult::Status;
    switch (code) {
    case CURLE_OK:
        return Status::Answered;
    case CURLE_COULDNT_CONNECT:
        return Status::Refused;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return Status::Dropped;
    case CURLE_OPERATION_TIMEDOUT:
        return Status::TimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return Status::TlsFailed;
    case CURLE_COULDNT_RESOLVE_HOST:
        return Status::HostNotFound;
    // Also takes CURLE_WRITE_ERROR and CURLE_FILESIZE_EXCEEDED, the two ways an over-long answer
    // ends; finish() words the error for both.
    default:
        return Status::Failed;
    }
}

const char *nameOf(HttpResult::Status status)
{
    // Indexed by the enum's value, so the order must follow HttpResult::Status: Dropped is 2 and
    // reads "dropped".
    static const char *names[] = {"answered",   "refused",        "dropped", "timed out",
                                  "TLS failed", "host not found", "failed"};
    return names[int(status)];
}

/// The roots libcurl itself would trust: its CA bundle and directory, else OpenSSL's defaults.
bool addSystemRoots(X509_STORE *store)
{
    // A throwaway handle, made only to ask libcurl for its default CA paths.
    CURL *probe = curl_easy_init();
    const char *file = nullptr;
    const char *directory = nullptr;
    if (probe) {
        curl_easy_getinfo(probe, CURLINFO_CAINFO, &file);
        curl_easy_getinfo(probe, CURLINFO_CAPATH, &directory);
    }
    bool loaded = false;
    if (file)
        loaded = X509_STORE_load_locations(store, file, nullptr) == 1;
    // The load stands before `|| loaded` so that it runs even when the file was read; either
    // source alone is enough.
    if (directory)
        loaded = X509_STORE_load_locations(store, nullptr, directory) == 1 || loaded;
    if (!file && !directory)
        loaded = X509_STORE_set_default_paths(store) == 1;
    // Only now, after the paths have been used: strings from curl_easy_getinfo() are not ours to
    // keep beyond the handle.
    if (probe)
        curl_easy_cleanup(probe);
    // As libcurl sets up its own store: an intermediate CA may be trusted by itself.
    X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    return loaded;
}

void initialiseCurl()
{
    // The static makes this run once in the process, however many transports are created.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ok)
        qCCritical(lcHttp) << "libcurl could not be initialised";
}

} // namespace

/// The system's roots (and a shop's own CAs) in one store, built once and shared by every
/// connection: libcurl would otherwise read the whole system bundle again for each request.
struct HttpTransport::TrustStore
{
    // Null if OpenSSL could not allocate it; both places that build a TrustStore test for that
    // before sharing it.
    X509_STORE *store = X509_STORE_new();
    bool hasExtra = false;

    // Gives up this object's reference only. A TLS context holds its own, taken in sslContext(),
    // so the store lives on while a connection uses it.
    ~TrustStore() { X509_STORE_free(store); }
};

// All that one exchange needs while libcurl works on it. libcurl keeps raw pointers to this
// object, its error buffer and its upload bytes, so it must stay at one address until the handle
// has left the set.
struct HttpTransport::Transfer
{
    quint64 id = 0;
    CURL *easy = nullptr;
    curl_slist *headerList = nullptr;
    // CURLOPT_POSTFIELDS does not copy, so the bytes are kept here for as long as the handle may
    // send them.
    QByteArray upload;
    QByteArray method;
    QUrl url;
    // Keeps the store this exchange began with, even if setExtraCaFile() installs another
    // meanwhile.
    std::shared_ptr<const TrustStore> trust;
    // Taken at send(); a later setMaxBodyBytes() does not change a running exchange.
    qint64 maxBodyBytes = 0;
    bool tooLarge = false;
    HttpResult result;
    QPointer<QObject> context;
    // Tells a request sent without a context from one whose context has died, as the QPointer is
    // null in both cases.
    bool guarded = false;
    std::function<void(const HttpResult &)> done;
    QElapsedTimer clock;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer()
    {
        // The handle goes before the header list, which it still refers to.
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }
};

struct HttpTransport::Callbacks
{
    static int socket(CURL *, curl_socket_t socket, int what, void *transport, void *)
    {
        static_cast<HttpTransport *>(transport)->watchSocket(qintptr(socket), what);
        return 0;
    }

    static int timer(CURLM *, long timeoutMs, void *transport)
    {
        // curl must not be re-entered from here: the timer runs it from the event loop.
        QTimer *timer = static_cast<HttpTransport *>(transport)->m_timer;
        // A negative value asks for no timer at all. Zero means the next turn of the event loop,
        // and a value beyond int is capped because QTimer takes an int.
        if (timeoutMs < 0)
            timer->stop();
        else
            timer->start(int(std::min<long>(timeoutMs, std::numeric_limits<int>::max())));
        return 0;
    }

    static size_t header(char *data, size_t size, size_t count, void *transfer)
    {
        auto *t = static_cast<Transfer *>(transfer);
        const size_t length = size * count;
        QByteArray line(data, qsizetype(length));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        auto &headers = t->result.headers;
        if (line.startsWith("HTTP/")) {
            // A new status line: whatever came before belonged to an interim (1xx) answer.
            headers.clear();
        } else if ((line.startsWith(' ') || line.startsWith('\t')) && !headers.isEmpty()) {
            // A folded line continues the header before it: "a" followed by a line " b" becomes "a
            // b".
            headers.last().second += ' ' + line.trimmed();
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            // Only the first colon splits, so a value may contain more of them. Repeated headers
            // stay separate entries, and the blank line that ends the block matches no branch.
            headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        // Any other count would make libcurl abort the transfer.
        return length;
    }

    static size_t write(char *data, size_t size, size_t count, void *transfer)
    {
        auto *t = static_cast<Transfer *>(transfer);
        const size_t length = size * count;
        // Counts what really arrives, so it also stops an answer that announced no length. With a
        // limit of 10 and 8 bytes held, 2 more are taken but 3 end the transfer.
        if (t->result.body.size() + qint64(length) > t->maxBodyBytes) {
            t->tooLarge = true;
            return 0; // stops the transfer
        }
        t->result.body.append(data, qsizetype(length));
        return length;
    }

    static CURLcode sslContext(CURL *, void *context, void *transfer)
    {
        X509_STORE *store = static_cast<Transfer *>(transfer)->trust->store;
        // SSL_CTX_set_cert_store() takes over one reference and frees it with the context. Without
        // this extra one the first finished connection would free the store that later requests
        // share.
        X509_STORE_up_ref(store);
        SSL_CTX_set_cert_store(static_cast<SSL_CTX *>(context), store);
        return CURLE_OK;
    }
};

HttpTransport::HttpTransport(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    initialiseCurl();
    m_timer->setSingleShot(true);
    // CURL_SOCKET_TIMEOUT stands in for a socket and tells libcurl that its time is up.
    connect(m_timer, &QTimer::timeout, this, [this] { socketReady(CURL_SOCKET_TIMEOUT, 0); });
    m_multi = curl_multi_init();
    // The object remains usable without a set: send() then reports "transport unavailable" through
    // the callback.
    if (!m_multi) {
        qCCritical(lcHttp) << "libcurl could not make a transfer set";
        return;
    }
    curl_multi_setopt(multiOf(m_multi), CURLMOPT_SOCKETFUNCTION, &Callbacks::socket);
    curl_multi_setopt(multiOf(m_multi), CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multiOf(m_multi), CURLMOPT_TIMERFUNCTION, &Callbacks::timer);
    curl_multi_setopt(multiOf(m_multi), CURLMOPT_TIMERDATA, this);
}

HttpTransport::~HttpTransport()
{
    // Removing a handle may still call back about its socket and the timer: both are alive here.
    for (auto &[easy, transfer] : m_transfers)
        curl_multi_remove_handle(multiOf(m_multi), easy);
    // Destroying a Transfer cleans up its easy handle, which must have left the set by then; the
    // set itself goes last.
    m_transfers.clear();
    for (auto &[id, pending] : m_pending)
        disconnect(pending.ownerGone);
    m_pending.clear();
    if (m_multi)
        curl_multi_cleanup(multiOf(m_multi));
}

void HttpTransport::setTimeoutMs(int ms)
{
    // To CURLOPT_TIMEOUT_MS a 0 would mean no limit at all.
    m_timeoutMs = std::max(ms, 1);
}

void HttpTransport::setMaxBodyBytes(qint64 bytes)
{
    // A negative limit becomes 0, which lets only an empty body through.
    m_maxBodyBytes = std::max<qint64>(bytes, 0);
}

// Builds a complete new store and swaps it in at the end, so a failure leaves the present one
// untouched. A second call replaces the CAs of the first file rather than adding to them.
bool HttpTransport::setExtraCaFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxCaFileBytes)
        return false;
    const QByteArray pem = file.readAll();
    auto trust = std::make_shared<TrustStore>();
    // The BIO reads straight from `pem` without copying, so `pem` must outlive it.
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!trust->store || !bio) {
        BIO_free(bio);
        return false;
    }
    // Other blocks (a key, say) are skipped; only certificates count.
    while (X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        // The store takes its own reference, so the certificate is freed below whether or not it
        // was added. One that was added is enough for success.
        trust->hasExtra = X509_STORE_add_cert(trust->store, certificate) == 1 || trust->hasExtra;
        X509_free(certificate);
    }
    BIO_free(bio);
    // The loop ends on a failed read, which leaves an entry in OpenSSL's error queue for this
    // thread; a later TLS call could take it for its own.
    ERR_clear_error();
    if (!trust->hasExtra)
        return false;
    if (!addSystemRoots(trust->store))
        qCWarning(lcHttp) << "no system CA certificates found; trusting the extra CA only";
    m_trust = std::move(trust);
    return true;
}

std::shared_ptr<const HttpTransport::TrustStore> HttpTransport::trustStore()
{
    // The flag stops a failed load from being repeated for each https request. A null result makes
    // send() leave libcurl's CA settings as they are.
    if (!m_trust && !m_systemRootsMissing) {
        auto trust = std::make_shared<TrustStore>();
        if (trust->store && addSystemRoots(trust->store))
            m_trust = std::move(trust);
        else
            m_systemRootsMissing = true; // libcurl's own defaults it is, then
        ERR_clear_error();
    }
    return m_trust;
}

RequestHandle HttpTransport::send(const HttpRequest &request, QObject *context,
                                  std::function<void(const HttpResult &)> done)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->id = ++m_lastId;
    transfer->method = request.method;
    transfer->url = request.url;
    transfer->context = context;
    transfer->guarded = context != nullptr;
    transfer->done = std::move(done);
    transfer->clock.start();
    const quint64 id = transfer->id;
    // Entered before anything can fail, so a refused request also counts in inFlight() until its
    // queued callback has run.
    Pending &pending = m_pending[id];
    // A request that changes something runs on without its owner: whether it acted is known only
    // from its answer, and cutting it off would leave the back end's state a guess.
    pending.abortable = request.method == "GET" || request.method == "HEAD";
    if (pending.abortable && context)
        pending.ownerGone = connect(context, &QObject::destroyed, this, [this, id] { abort(id); });
    const RequestHandle handle(this, id);

    const QString refused = m_multi ? refusal(request) : u"transport unavailable"_s;
    // The handle is made only when nothing was refused, so an empty `refused` inside this block
    // means that curl_easy_init() failed.
    if (!refused.isEmpty() || !(transfer->easy = curl_easy_init())) {
        HttpResult result;
        result.error = refused.isEmpty() ? u"transport unavailable"_s : refused;
        deliver(std::move(transfer), std::move(result));
        return handle;
    }

    CURL *easy = transfer->easy;
    Transfer *t = transfer.get();
    // libcurl copies string options such as the URL, so a local will do; the request body is the
    // exception.
    const QByteArray url = request.url.toString(QUrl::FullyEncoded).toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
    // Keeps libcurl from using signals for time-outs, since those would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // A fresh connection for each request and none kept: libcurl only ever repeats a request
    // that failed on a reused connection, so this is what makes "sent once" hold.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    // A 3xx answer goes back to the caller like any other, with its headers.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(m_timeoutMs));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 has the certificate matched against the host name; checking the chain alone would accept
    // one issued to another host.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Callbacks::header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Callbacks::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
    t->maxBodyBytes = m_maxBodyBytes;
    // Ends the transfer early when the announced length is already too great. libcurl reads 0 as
    // no limit, and then write() alone enforces it.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxBodyBytes));
    if (request.url.scheme() == u"https") {
        if ((t->trust = trustStore())) {
            if (curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &Callbacks::sslContext) ==
                CURLE_OK) {
                curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, t);
                // Nothing for libcurl to load: the callback hands over the prepared store.
                curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
                curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
            } else if (t->trust->hasExtra) {
                // Not an OpenSSL-built libcurl: fail rather than go out without the shop's CA.
                HttpResult result;
                result.error = u"this libcurl cannot add a CA"_s;
                deliver(std::move(transfer), std::move(result));
                return handle;
            }
        }
    }

    // HEAD needs this option: given only as a custom method name, libcurl would wait for a body
    // that does not come. A body set on the request is left out.
    if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.body) {
        t->upload = *request.body;
        // An explicit size lets the body contain NUL bytes or be empty; libcurl would otherwise
        // measure it with strlen().
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->upload.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->upload.constData());
        // POSTFIELDS turns the request into a POST; this changes only the name on the request
        // line, so a PUT goes out with the same framing.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        // A DELETE without a body is sent as a GET under another name, so no body is framed for
        // it.
        if (request.method != "GET")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }

    for (const auto &[name, value] : request.headers) {
        // "Name:" would tell libcurl to drop the header; "Name;" sends it empty.
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        // The line is copied into the list, so the temporary may go.
        t->headerList = curl_slist_append(t->headerList, line.constData());
    }
    // Switch off what libcurl would add of its own.
    for (const char *own : {"Accept", "Expect", "Content-Type"}) {
        if (!namesHeader(request.headers, own))
            t->headerList = curl_slist_append(t->headerList, (QByteArray(own) + ':').constData());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);

    // Ownership passes to the map and `transfer` is null from here on; the object does not move,
    // so the pointers given to libcurl stay valid.
    m_transfers.emplace(easy, std::move(transfer));
    if (const CURLMcode code = curl_multi_add_handle(multiOf(m_multi), easy); code != CURLM_OK) {
        // The handle never joined the set, so it is taken back from the map and needs no removal.
        auto node = m_transfers.extract(easy);
        HttpResult result;
        result.error = QString::fromUtf8(curl_multi_strerror(code));
        deliver(std::move(node.mapped()), std::move(result));
        return handle;
    }
    // Set only now that the handle is in the set, as abort() takes a non-null value to mean that
    // it must be removed.
    m_pending[id].easy = easy;
    // Adding the handle set the timer to 0: the transfer starts from the event loop.
    return handle;
}

void HttpTransport::abort(quint64 id)
{
    auto it = m_pending.find(id);
    // An id that is no longer known belongs to a request already called back, dropped or aborted,
    // so a late or second abort does nothing. Methods other than GET and HEAD run on.
    if (it == m_pending.end() || !it->second.abortable)
        return;
    disconnect(it->second.ownerGone);
    if (void *easy = it->second.easy) {
        // Removed from the set, the handle's connection closes at once: none is ever reused.
        auto node = m_transfers.extract(easy);
        // `node` still owns the Transfer, so the handle leaves the set before it is cleaned up at
        // the end of this block.
        curl_multi_remove_handle(multiOf(m_multi), easy);
        qCDebug(lcHttp).noquote() << node.mapped()->method
                                  << node.mapped()->url.toDisplayString(QUrl::RemoveQuery |
                                                                        QUrl::RemoveUserInfo)
                                  << "aborted" << node.mapped()->clock.elapsed() << "ms";
    }
    // An answer already queued finds its request gone and is dropped.
    m_pending.erase(it);
}

void HttpTransport::watchSocket(qintptr socket, int what)
{
    if (what == CURL_POLL_REMOVE) {
        auto it = m_sockets.find(socket);
        if (it == m_sockets.end())
            return;
        // Later, not now: the notifier may be the one whose signal got us here.
        for (QSocketNotifier *notifier : {it->second.read, it->second.write}) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
        m_sockets.erase(it);
        return;
    }
    // A socket gets one pair of notifiers when libcurl first reports it; later reports only switch
    // them on or off.
    auto [it, added] = m_sockets.try_emplace(socket);
    Watch &watch = it->second;
    if (added) {
        watch.read = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        watch.write = new QSocketNotifier(socket, QSocketNotifier::Write, this);
        connect(watch.read, &QSocketNotifier::activated, this,
                [this, socket] { socketReady(socket, CURL_CSELECT_IN); });
        connect(watch.write, &QSocketNotifier::activated, this,
                [this, socket] { socketReady(socket, CURL_CSELECT_OUT); });
    }
    watch.read->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    // Enabled only on request: a connected socket is writable nearly all the time, and the
    // notifier would keep the event loop busy.
    watch.write->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

void HttpTransport::socketReady(qintptr socket, int direction)
{
    if (!m_multi)
        return;
    int running = 0;
    // Header, body, socket and timer callbacks may run inside this call. Finished transfers are
    // only noted in the set, so the queue is read straight afterwards.
    curl_multi_socket_action(multiOf(m_multi), curl_socket_t(socket), direction, &running);
    drainCompleted();
}

void HttpTransport::drainCompleted()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(multiOf(m_multi), &left)) {
        // Both values are passed on before finish() removes the handle, which invalidates the
        // message.
        if (message->msg == CURLMSG_DONE)
            finish(message->easy_handle, message->data.result);
    }
}

void HttpTransport::finish(void *easy, int curlCode)
{
    auto node = m_transfers.extract(easy);
    if (node.empty())
        return;
    std::unique_ptr<Transfer> transfer = std::move(node.mapped());
    // Has to happen before the Transfer is destroyed. The handle can still be asked for its
    // response code after leaving the set.
    curl_multi_remove_handle(multiOf(m_multi), easy);

    const auto code = CURLcode(curlCode);
    HttpResult result;
    result.status = statusOf(code);
    // Headers and body are passed on only from a completed exchange, so a body cut short is not
    // mistaken for a whole one.
    if (result.status == HttpResult::Status::Answered) {
        long statusCode = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &statusCode);
        result.statusCode = int(statusCode);
        result.headers = std::move(transfer->result.headers);
        result.body = std::move(transfer->result.body);
    } else if (transfer->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = u"answer longer than %1 bytes"_s.arg(transfer->maxBodyBytes);
    } else {
        // The buffer holds the details of this failure if libcurl wrote any; otherwise the general
        // text for the code has to do.
        result.error = QString::fromUtf8(*transfer->errorText ? transfer->errorText
                                                              : curl_easy_strerror(code));
    }
    deliver(std::move(transfer), std::move(result));
}

// Consumes the Transfer, whose handle is freed on return. The entry in m_pending therefore loses
// its pointer here, and a later abort() only has the queued callback to cancel.
void HttpTransport::deliver(std::unique_ptr<Transfer> transfer, HttpResult result)
{
    // Never a word about headers or bodies here: they carry the auth key and the customer.
    qCDebug(lcHttp).noquote() << transfer->method
                              << transfer->url.toDisplayString(QUrl::RemoveQuery |
                                                               QUrl::RemoveUserInfo)
                              << nameOf(result.status) << result.statusCode << result.error
                              << transfer->clock.elapsed() << "ms";
    // Queued on this object: it runs after libcurl is done with the handle, and is discarded
    // with the transport.
    if (auto it = m_pending.find(transfer->id); it != m_pending.end())
        it->second.easy = nullptr;
    // The lambda carries its own copies of what it needs, as the Transfer is gone when it runs.
    QMetaObject::invokeMethod(
        this,
        [this, id = transfer->id, context = transfer->context, guarded = transfer->guarded,
         done = std::move(transfer->done), result = std::move(result)] {
            auto it = m_pending.find(id);
            if (it == m_pending.end())
                return; // aborted
            disconnect(it->second.ownerGone);
            // Erased before the callback runs, so inFlight() no longer counts this request if the
            // callback asks or sends another.
            m_pending.erase(it);
            // A POST whose context died meanwhile ends here: it ran to its end, but its result is
            // dropped.
            if ((guarded && !context) || !done)
                return;
            done(result);
        },
        Qt::QueuedConnection);
}
