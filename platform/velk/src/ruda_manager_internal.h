// Shared between the manager's modules inside the middleware.
#pragma once

#include <string>

#include "ruda_msg.h"

namespace ruda_manager_internal {

// Starts a session over the two directories: opens the manager's database and
// loads the stored properties and providers. false when the data directory
// cannot be used.
bool openSession(const std::string& dataDir, const std::string& libDir);
// Ends the session: closes every database and forgets the registry (freeing
// the records), the properties and their listeners, the providers and the
// receiver count.
void closeSession();
bool sessionOpen();

// Task-side bookkeeping of the manager (called on task 1's thread).
void receiverReported(bool present);
void providerActivity(int providerId, bool active);
// The task lost its last receiver and went back to idle without a report:
// its providers no longer run and its scan (if any) is over.
void providerTaskIdle(int taskId);

// A scan runs from its accepted start until the provider reports its end (or
// loses its receiver). Touched by velk_discover_* and the manager task.
void scanStarted();
void scanEnded();
bool scanRunning();

// Hands the report to the first expectation that wants it; false when none did.
bool offerToExpectations(ruda_message* report);

// Starts and stops the manager task (task 1).
int startTask();
void stopTask();

// Loads the plug-ins of the library directory and runs their ruda_init.
void loadPlugins(const std::string& libDir);

}
