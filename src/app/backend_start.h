#pragma once

#include "app/app_root.h"

#include <functional>
#include <memory>
#include <optional>

class ShowcaseMode;

// The root, started with its backend before the first screen, or why it is not.
struct StartedRoot
{
    std::unique_ptr<AppRoot> root; // null: the start failed, or the user closed the recovery window
    std::optional<QString> failure; // the failure's text; none with a null root: the user closed
};

// Makes the root and starts it. When the embedded backend finds its database damaged, the
// newest sound backup is offered first (DatabaseRecovery), and the start begins again with the
// backup in place or, without one or when the user chooses to, with the damaged file set aside.
// `root` has not started; makeRoot(setAsideDamagedDatabase) makes the next one.
StartedRoot startWithRecovery(std::unique_ptr<AppRoot> root,
                              const std::function<std::unique_ptr<AppRoot>(bool)> &makeRoot, ShowcaseMode &showcase,
                              const QString &dataFolder);
