#pragma once

#include <QtGlobal>

#include <functional>

// How a screen's state class gets the repositories, collections and operations it works with.
//
// QML makes a state class with its default constructor, so nothing can be passed in there.
// Instead each state class declares a `Services` struct and two constructors:
//
//   AddAccountPageState(Services services, QObject *parent = nullptr); // tests, and the root
//   explicit AddAccountPageState(QObject *parent = nullptr)            // QML
//       : AddAccountPageState(ScreenServices<AddAccountPageState>::take(), parent) {}
//
// and the program's root (src/app/screen_wiring.cpp) installs, once at start-up, a function
// per state class that builds its Services from the program's container. A state class never
// reaches up into the root or the container; a test passes Services and installs nothing.
template<typename State>
class ScreenServices
{
public:
    using Services = typename State::Services;

    static void install(std::function<Services()> make) { s_make = std::move(make); }
    static void uninstall() { s_make = nullptr; }

    // The services for a state that QML is making now.
    static Services take()
    {
        if (!s_make)
            qFatal("The program has installed no services for %s", State::staticMetaObject.className());
        return s_make();
    }

private:
    inline static std::function<Services()> s_make;
};
