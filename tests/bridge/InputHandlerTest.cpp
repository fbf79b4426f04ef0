/*
 * Drives an InputPluginHandler with fake plug-ins and checks which Action objects come out of its
 * notifier. A test registers plug-ins with init, starts them by the index init returned, sends
 * events and reads what an ActionSink recorded. Events sent on the engine thread show up only
 * after processEvents, while those sent on the GUI thread show up during the call. Bindings come
 * from a properties file per plug-in in a temporary theme, or from built-in ones when there is no
 * file.
 */
#include "BridgeTestSupport.h"

#include "Action.h"
#include "InputPluginHandler.h"
#include "NtfInputEventImpl.h"
#include "ThemeHandler.h"
#include "VariableHandler.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <memory>

namespace {

using bridgetest::onEngineThread;
using bridgetest::processEvents;

// Collects the actions that reach the GUI thread, as the controller does.
class ActionSink : public QObject {
public:
    explicit ActionSink(NtfInputEvent* notifier)
    {
        // The sink is the context object, so an action emitted on another thread is queued until
        // the sink's own thread runs its event loop.
        connect(notifier, &NtfInputEvent::signal_handleAction, this, [this](Action* action) {
            threads.append(QThread::currentThread());
            codes.append(action->getAction());
            params.append(action->getParam());
            senders.append(action->getSender());
            parents.append(action->parent());
            // The receiver owns the action. Everything the tests need is copied out first; the
            // stored parent is only compared as a pointer.
            delete action;
        });
    }
    QList<QThread*> threads;
    QList<int> codes;
    QList<QVariant> params;
    QList<QObject*> senders;
    QList<QObject*> parents;
};

// The process id keeps parallel test runs apart. The trailing slash is needed because file names
// are appended directly.
QString bindingThemeDirectory()
{
    return QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/bridge/input-theme-%1/").arg(QCoreApplication::applicationPid());
}

// A theme whose two plug-ins bind the same event to different commands.
void useBindingTheme()
{
    const QString directory = bindingThemeDirectory();
    QDir(directory).removeRecursively();
    QDir().mkpath(directory);
    for (const auto& file : {std::make_pair("alpha_events.properties", "string:poweroff:input_up\n"),
                             std::make_pair("beta_events.properties", "string:mute:input_up\n")}) {
        QFile out(directory + file.first);
        if (out.open(QIODevice::WriteOnly))
            out.write(file.second);
    }
    ThemeHandler::cleanup();
    VariableHandler::getInstance()->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), directory, true);
}

class InputHandlerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The handler goes before the theme and its files are taken away.
        handler.reset();
        bridgetest::restoreTheme();
        QDir(bindingThemeDirectory()).removeRecursively();
    }
    // Valid only while the handler lives; the cast relies on the input notifier being first in the
    // list.
    NtfInputEvent* notifier() { return static_cast<NtfInputEvent*>(handler->getNotifiers()->at(0)); }

    // Declared before the handler, so that they outlive it: members are destroyed in reverse
    // order.
    FakeInputPlugin alpha{"alpha"};
    FakeInputPlugin beta{"beta"};
    std::unique_ptr<InputPluginHandler> handler = std::make_unique<InputPluginHandler>("data", "lib");
};

TEST_F(InputHandlerTest, EventsOfAPluginThreadBecomeQueuedActions)
{
    useBindingTheme();
    EXPECT_EQ(notifier()->getType(), AbstractNotifier::NOTIFIER_INPUT_EVENT);
    ActionSink sink(notifier());
    // A null plug-in is refused with -1; the others get 0 and 1, the indexes that start expects
    // below.
    EXPECT_EQ(handler->init(nullptr), -1);
    ASSERT_EQ(handler->init(&alpha), 0);
    ASSERT_EQ(handler->init(&beta), 1);
    EXPECT_EQ(handler->getPropertyFileName(&beta), QStringLiteral("beta_events.properties"));
    EXPECT_TRUE(handler->getPropertyFileName(nullptr).isEmpty());

    // Before start: dropped.
    onEngineThread([&] { alpha.send({INPUT_UP}); });
    processEvents();
    EXPECT_TRUE(sink.codes.isEmpty());

    ASSERT_TRUE(handler->start(0));
    ASSERT_TRUE(handler->start(1));
    onEngineThread([&] {
        // Only the first event of a list counts; an empty list gives nothing.
        alpha.send({INPUT_UP, INPUT_MUTE, INPUT_DOWN});
        beta.send({INPUT_UP});
        beta.send({});
    });
    EXPECT_TRUE(sink.codes.isEmpty()) << "delivered before the GUI thread ran";
    processEvents();
    // Three sends give two actions: input_up is bound to poweroff for alpha and to mute for beta,
    // and the empty list adds none.
    EXPECT_EQ(sink.codes, (QList<int>{Action::CLOSE_ORVIK, Action::MUTE}));
    for (int i = 0; i < sink.codes.size(); ++i) {
        EXPECT_EQ(sink.threads[i], QCoreApplication::instance()->thread());
        EXPECT_EQ(sink.senders[i], notifier());
        // Made on the plug-in's thread: no Qt parent.
        EXPECT_EQ(sink.parents[i], nullptr);
    }

    // On the GUI thread the action reaches the receiver directly, with the notifier as parent.
    sink.codes.clear();
    alpha.send({INPUT_UP});
    ASSERT_EQ(sink.codes.size(), 1);
    EXPECT_EQ(sink.parents.last(), notifier());

    // A plug-in the handler never started, and after quit: nothing.
    sink.codes.clear();
    FakeInputPlugin stranger("stranger");
    handler->notifyInputEventReceived(&stranger, {INPUT_UP});
    handler->quit();
    onEngineThread([&] { alpha.send({INPUT_UP}); });
    processEvents();
    EXPECT_TRUE(sink.codes.isEmpty());
}

TEST_F(InputHandlerTest, BuiltInBindingsWithoutAFile)
{
    ActionSink sink(notifier());
    FakeInputPlugin remoteless("nofile");
    ASSERT_EQ(handler->init(&remoteless), 0);
    ASSERT_TRUE(handler->start(0));
    // Without a binding for an event an action still arrives, carrying NO_ACTION, as for
    // INPUT_RECORD. A digit key puts its value in the parameter, here 7.
    remoteless.send({INPUT_EXIT});
    remoteless.send({INPUT_RECORD});
    remoteless.send({INPUT_NUMERIC_7});
    EXPECT_EQ(sink.codes, (QList<int>{Action::CLOSE_ORVIK, Action::NO_ACTION, Action::NUMERIC_INPUT}));
    EXPECT_EQ(sink.params.last().toInt(), 7);
    // The local plug-in dies before TearDown runs, so the handler has to go first.
    handler.reset();
}

TEST_F(InputHandlerTest, AFailedStartStopsEveryPlugin)
{
    ActionSink sink(notifier());
    handler->init(&alpha);
    handler->init(&beta);
    // Only indexes 0 and 1 exist. The zero init calls also show that registering a plug-in does
    // not initialise it.
    EXPECT_FALSE(handler->start(2));
    EXPECT_EQ(alpha.initCalls + beta.initCalls, 0);
    ASSERT_TRUE(handler->start(0));
    beta.initResult = false;
    // One plug-in that fails to initialise makes the whole handler inactive, so alpha, already
    // started, delivers nothing any more.
    EXPECT_FALSE(handler->start(1));
    EXPECT_FALSE(handler->isActive());
    alpha.send({INPUT_UP});
    EXPECT_TRUE(sink.codes.isEmpty());

    // Destroying the handler leaves no plug-in holding it.
    handler.reset();
    EXPECT_EQ(alpha.listenerCount(), 0u);
    EXPECT_EQ(beta.listenerCount(), 0u);
}

} // namespace
