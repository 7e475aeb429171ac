#pragma once

#include "utils/network_configuration.h"

#include <QString>

#include <memory>

class AuthUtils;
class Capabilities;
class CategoriesProvider;
class HttpTransport;
class NetworkUtils;
class PosProvider;
class ProductUnitsProvider;
class QQmlEngine;
class Toasts;

/// The process-wide services, made and owned in one place: the back-end client with its
/// configuration, the auth record, what the back end offers, the three state holders and the
/// toasts. main() makes one set for the run; each test makes its own. C++ gets them from here by
/// reference; QML gets the same objects as its singletons once registerWith() has been called for
/// its engine.
class AppServices
{
public:
    struct Options
    {
        NetworkConfiguration network = NetworkConfiguration::load();
        /// Empty: the auth key is kept in memory only.
        QString credentialService = QStringLiteral("Tillwise");
    };

    explicit AppServices(const Options &options);
    ~AppServices();
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    [[nodiscard]] AuthUtils &auth() const { return *m_auth; }
    [[nodiscard]] NetworkUtils &network() const { return *m_network; }
    [[nodiscard]] Capabilities &capabilities() const { return *m_capabilities; }
    [[nodiscard]] CategoriesProvider &categories() const { return *m_categories; }
    [[nodiscard]] ProductUnitsProvider &productUnits() const { return *m_productUnits; }
    [[nodiscard]] PosProvider &pos() const { return *m_pos; }
    [[nodiscard]] Toasts &toasts() const { return *m_toasts; }

    /// Makes these the singletons of `engine`. The engine must not outlive them.
    void registerWith(QQmlEngine &engine);

    /// The service of type T registered with `engine`; used by the singletons' create().
    template <typename T> static T *resolve(QQmlEngine *engine);

private:
    static AppServices *of(QQmlEngine *engine);

    std::unique_ptr<HttpTransport> m_transport;
    std::unique_ptr<AuthUtils> m_auth;
    std::unique_ptr<NetworkUtils> m_network;
    std::unique_ptr<Capabilities> m_capabilities;
    std::unique_ptr<CategoriesProvider> m_categories;
    std::unique_ptr<ProductUnitsProvider> m_productUnits;
    std::unique_ptr<PosProvider> m_pos;
    std::unique_ptr<Toasts> m_toasts;
};
