#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// The program's screens by name ("FrmMain", "FrmView", ...): at most one instance of each,
// created on load and discarded on unload. A screen becomes available by registering a
// factory under its name, one line per screen; everything else (open once, bring forward,
// end of the program) is handled here.
//
// A loaded screen counts while it is hidden. When the last loaded screen is unloaded, by
// unload() or by the user closing its window, the program ends.
class ScreenRegistry : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget *()>;
    using EndHandler = std::function<void(int exitCode)>;

    // The one registry of the program (lives as long as the process).
    static ScreenRegistry &instance();

    // Makes a screen known under name; a later registration replaces the factory. The factory
    // builds the screen with no parent; its constructor is the screen's load handler.
    void registerScreen(const QString &name, Factory factory);
    template <class T> void registerScreen(const QString &name)
    {
        registerScreen(name, [] { return new T; });
    }
    void unregisterScreen(const QString &name);
    bool isRegistered(const QString &name) const;
    QStringList registeredScreens() const;

    // Creates the screen's one instance unless it is loaded already, and returns it (nullptr
    // when no screen of that name is registered). Loading a loaded screen does nothing.
    QWidget *load(const QString &name);
    // Loads the screen if needed, makes it visible and brings it to the front, without
    // making it modal: the caller goes on at once.
    QWidget *show(const QString &name);
    // Hides the screen; it stays loaded with its contents.
    void hide(const QString &name);
    // Runs the screen's close handling (its closeEvent is the unload handler) and discards it.
    // False when it was not loaded or refused to close.
    bool unload(const QString &name);
    // Discards every screen at once, without running their handlers, and ends the program.
    void endProgram(int exitCode = 0);

    bool isLoaded(const QString &name) const;
    QWidget *screen(const QString &name) const;
    template <class T> T *screenAs(const QString &name) const
    {
        return qobject_cast<T *>(screen(name));
    }
    QStringList loadedScreens() const;

    // What ending the program does; by default it leaves the application's event loop.
    // Tests install their own to observe it. An empty handler restores the default.
    void setEndHandler(EndHandler handler);
    // True once the program has been ended (by the last unload or endProgram).
    bool hasEnded() const { return m_ended; }
    int exitCode() const { return m_exitCode; }
    // Forgets the ended state, for tests that run several programs in one process.
    void resetEnded() { m_ended = false; }

signals:
    void screenLoaded(const QString &name);
    void screenUnloaded(const QString &name);

private:
    ScreenRegistry() = default;
    void forget(const QString &name, QObject *screen);
    void end(int exitCode);

    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_loaded;
    EndHandler m_endHandler;
    bool m_ended = false;
    int m_exitCode = 0;
    bool m_ending = false;
};
