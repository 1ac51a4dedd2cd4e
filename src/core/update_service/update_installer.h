#pragma once

#include <QString>

// The last two steps of an update: starting the replacement script and ending the program.
// Behind an interface so that everything before them can be tested.
class UpdateInstaller
{
public:
    virtual ~UpdateInstaller() = default;

    // Starts the script detached, without waiting. Throws AppError when it cannot be started.
    virtual void startScript(const QString &scriptPath) = 0;
    // Ends the program with exit code 0.
    virtual void quit() = 0;
};

// Starts the script with the platform's command interpreter and quits the application.
class SystemUpdateInstaller : public UpdateInstaller
{
public:
    void startScript(const QString &scriptPath) override;
    void quit() override;
};
