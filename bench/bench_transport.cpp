// What a fresh connection per request costs: 200 sequential GETs to a loopback fixture server,
// through Qt's own network access (a fresh manager per request, as the client once did) and
// through HttpTransport, plain and TLS.
// Prints the median and 90th percentile of one exchange. Run: build/bench/bench_transport
#include "fixture_server.h"
#include "utils/http_transport.h"
#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int rounds = 200;

using Exchange = std::function<bool()>;

// Runs one exchange at a time and prints the figures only if all timed rounds succeed. A failure
// during warm-up is not reported there; if it persists, the first timed round catches it.
void report(const char *name, const Exchange &exchange)
{
    for (int i = 0; i < 5; ++i) // warm up: first connections, CA store, code paths
        exchange();
    std::vector<double> ms;
    QElapsedTimer clock;
    for (int i = 0; i < rounds; ++i) {
        // start() also restarts a running timer, so each round is measured from zero.
        clock.start();
        if (!exchange()) {
            std::printf("%s: an exchange failed\n", name);
            return;
        }
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // Reached only with exactly `rounds` timings, so the indexes are in range: 100 for the median
    // and 180 for the 90th percentile.
    std::printf("%-24s median %6.2f ms, p90 %6.2f ms\n", name, ms[rounds / 2], ms[rounds * 9 / 10]);
}

// The returned function holds copies of the URL and the CA path, so it does not depend on the
// caller's temporaries.
Exchange viaQt(const QUrl &url, const QString &caFile = {})
{
    return [url, caFile] {
        QNetworkRequest request(url);
        if (!caFile.isEmpty()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            // Adds the test CA to the default ones; without it the handshake with the fixture's
            // certificate would fail. An empty path leaves the request's settings alone, as for
            // plain HTTP.
            ssl.addCaCertificates(caFile);
            request.setSslConfiguration(ssl);
        }
        const auto status = waitFor<int>([&](QObject *context, auto done) {
            auto *manager = new QNetworkAccessManager;
            QNetworkReply *reply = manager->get(request);
            QObject::connect(reply, &QNetworkReply::finished, context, [reply, manager, done] {
                done(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
                // Deleted later and not at once, because this runs inside a signal of the reply,
                // which belongs to the manager.
                manager->deleteLater();
            });
        });
        return status == 200;
    };
}

// Keeps a reference to the transport, which must outlive the returned function. Warm-up and timed
// rounds share this one object, so it can carry a connection from one request to the next, unlike
// the fresh managers above.
Exchange viaCurl(HttpTransport &transport, const QUrl &url)
{
    return [&transport, url] {
        const auto result = waitFor<HttpResult>([&](QObject *context, auto done) {
            transport.send({"GET", url, {}, {}}, context, done);
        });
        return result && result->status == HttpResult::Status::Answered &&
               result->statusCode == 200;
    };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Writing log lines during an exchange would add to its time.
    QLoggingCategory::setFilterRules(QStringLiteral("tillwise.*=false"));
    const std::string body = R"([{"unit_id":"1","unit_short":"pc","unit_name":"Piece"}])";

    FixtureServer plain;
    plain.answerOthers({200, body});
    report("Qt network, http", viaQt(plain.baseUrl().resolved(QUrl("units"))));
    HttpTransport transport;
    report("HttpTransport, http", viaCurl(transport, plain.baseUrl().resolved(QUrl("units"))));

    QTemporaryDir dir;
    const TestCertificates certs = TestCertificates::make(dir.path());
    // No CA file means no certificates were made. The plain figures are already printed, so this
    // still ends as a success.
    if (certs.caFile.isEmpty()) {
        std::printf("no openssl: TLS rounds skipped\n");
        return 0;
    }
    FixtureServer tls(certs.certFile, certs.keyFile);
    tls.answerOthers({200, body});
    report("Qt network, https", viaQt(tls.baseUrl().resolved(QUrl("units")), certs.caFile));
    HttpTransport secure;
    // Set before the first exchange, so that the warm-up rounds already accept the fixture's
    // certificate.
    secure.setExtraCaFile(certs.caFile);
    report("HttpTransport, https", viaCurl(secure, tls.baseUrl().resolved(QUrl("units"))));
    return 0;
}
