/*
 * Binds the account flows to the real application folder, the system clocks and the background
 * executor.
 */
#include "auth/account_places.hpp"

#include "infra/own_thread_executor.hpp"
#include "infra/paths.hpp"

namespace tolvane::auth {

AccountPlaces application_places() {
    return {paths::app_data_dir(), system_clock(),
            BackgroundRefresh{own_thread_executor(), system_waitable_clock()}};
}

}  // namespace tolvane::auth
