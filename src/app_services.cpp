/*
 * Builds the application's services in dependency order, takes them down again and hands them to
 * QML. registerWith() leaves the address of the set on an engine as a property; resolve() reads it
 * back through of() and picks the service by its type. An engine must therefore be registered
 * before anything in it asks for a service.
 */
#include "app_services.h"

#include "providers/categories_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_units_provider.h"
#include "utils/auth_utils.h"
#include "utils/capabilities.h"
#include "utils/credential_store.h"
#include "utils/http_transport.h"
#include "utils/network_utils.h"
#include "widgets/toasts.h"

#include <QDBusConnection>
#include <QLoggingCategory>
#include <QQmlEngine>

namespace {

// registerWith() and of() must use the same key. It is not a declared property of the engine, so
// setProperty() creates it as a dynamic one.
constexpr char servicesProperty[] = "_tillwiseServices";

Q_LOGGING_CATEGORY(lcServices, "tillwise.services")

// Without a store on the bus every read would wait out its time-out; decide at once instead.
QString usableCredentialService(const QString &wanted)
{
    // An empty name returns before the session bus is touched.
    if (wanted.isEmpty() || credentialStoreReachable(QDBusConnection::sessionBus()))
        return wanted;
    qCInfo(lcServices) << "no credential store on the session bus: sign-ins last until the "
                          "program closes";
    return {};
}

} // namespace

// Members are initialised in the order the header declares them, not the order listed here.
// m_network takes references to the transport and the auth record, and the holders take one to
// m_network, so moving a declaration could bind a reference to a service not yet made.
AppServices::AppServices(const Options &options)
    : m_transport(std::make_unique<HttpTransport>(nullptr)),
      m_auth(
          std::make_unique<AuthUtils>(usableCredentialService(options.credentialService), nullptr)),
      m_network(std::make_unique<NetworkUtils>(options.network, *m_transport, *m_auth, nullptr)),
      m_capabilities(std::make_unique<Capabilities>(*m_network, nullptr)),
      m_categories(std::make_unique<CategoriesProvider>(*m_network, nullptr)),
      m_productUnits(std::make_unique<ProductUnitsProvider>(*m_network, nullptr)),
      m_pos(std::make_unique<PosProvider>(*m_network, nullptr)),
      m_toasts(std::make_unique<Toasts>(nullptr))
{}

// Holders first: they may still hold calls whose answers go through the client.
AppServices::~AppServices()
{
    // The remaining members follow in reverse order of declaration: toasts, client, auth record,
    // transport. Without these resets the toasts would go before the holders.
    m_pos.reset();
    m_productUnits.reset();
    m_categories.reset();
    m_capabilities.reset();
}

void AppServices::registerWith(QQmlEngine &engine)
{
    // Stored as void* and read back as void*; value() with another type would give null. The
    // engine gets no ownership.
    engine.setProperty(servicesProperty, QVariant::fromValue(static_cast<void *>(this)));
}

AppServices *AppServices::of(QQmlEngine *engine)
{
    // A null engine and an engine without the property both give null here and end in qFatal(),
    // which aborts, so callers never receive null.
    auto *services =
        engine ? static_cast<AppServices *>(engine->property(servicesProperty).value<void *>())
               : nullptr;
    if (!services)
        qFatal("AppServices::registerWith() was not called for this QML engine");
    return services;
}

// The branch is chosen at compile time. A new service needs its own branch here and an
// instantiation below.
template <typename T> T *AppServices::resolve(QQmlEngine *engine)
{
    AppServices *services = of(engine);
    T *service = nullptr;
    if constexpr (std::is_same_v<T, AuthUtils>)
        service = &services->auth();
    else if constexpr (std::is_same_v<T, NetworkUtils>)
        service = &services->network();
    else if constexpr (std::is_same_v<T, Capabilities>)
        service = &services->capabilities();
    else if constexpr (std::is_same_v<T, CategoriesProvider>)
        service = &services->categories();
    else if constexpr (std::is_same_v<T, ProductUnitsProvider>)
        service = &services->productUnits();
    else if constexpr (std::is_same_v<T, PosProvider>)
        service = &services->pos();
    else if constexpr (std::is_same_v<T, Toasts>)
        service = &services->toasts();
    // Owned here, never by the engine that asks.
    QQmlEngine::setObjectOwnership(service, QQmlEngine::CppOwnership);
    return service;
}

// The template's body is visible in this file alone, so other files can link only to the
// instantiations listed here.
template AuthUtils *AppServices::resolve<AuthUtils>(QQmlEngine *);
template NetworkUtils *AppServices::resolve<NetworkUtils>(QQmlEngine *);
template Capabilities *AppServices::resolve<Capabilities>(QQmlEngine *);
template CategoriesProvider *AppServices::resolve<CategoriesProvider>(QQmlEngine *);
template ProductUnitsProvider *AppServices::resolve<ProductUnitsProvider>(QQmlEngine *);
template PosProvider *AppServices::resolve<PosProvider>(QQmlEngine *);
template Toasts *AppServices::resolve<Toasts>(QQmlEngine *);
