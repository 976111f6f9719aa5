/* A session manager of the smallest kind, for the quit checks: one program
 * connects to it (through SESSION_MANAGER, as under an X11 desktop session),
 * and SIGUSR1 ends the session the way a desktop's logout does: SaveYourself
 * for a shutdown without interaction, then Die once the program has said it
 * saved. It prints one line for each step:
 *   LISTEN <the value for SESSION_MANAGER>, REGISTERED, SAVE-YOURSELF,
 *   SAVE-DONE <1 or 0>, DIE, CLOSED
 * and leaves once the program has closed its connection after Die.
 * Usage: mini_session_manager */
#define _POSIX_C_SOURCE 200809L
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Main's poll array has this many entries plus 8 for listening sockets, 16 in all, so raising it
   enlarges both tables together. */
enum { maxConnections = 8 };

/* Written in the signal handler and read in the loop, hence volatile and sig_atomic_t. */
static volatile sig_atomic_t logoutAsked = 0;
/* Set by newClient and cleared by closeConnection. The loop checks it before each send, because
   SmsCleanUp has freed the connection by then. */
static SmsConn client = NULL;
static int saveDone = 0;
static int closed = 0;

static void onLogout(int signal) {
    (void)signal;
    /* Only a flag is set here, since neither printf nor the SM calls may run inside a signal
       handler. The loop in main does the sending. */
    logoutAsked = 1;
}

static void say(const char* line) {
    printf("%s\n", line);
    /* Output to a pipe is held back in blocks, so without the flush a test waiting for a line
       would not see it in time. */
    fflush(stdout);
}

/* Any program of this user may connect: the test owns the machine. */
static Bool anyHost(char* host) {
    (void)host;
    return True;
}

/* Gives every program a new id, even one that offers a previous id. Both strings belong to this
   callback, and free accepts a NULL previousId. */
static Status registerClient(SmsConn conn, SmPointer data, char* previousId) {
    (void)data;
    char* id = SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id);
    free(id);
    free(previousId);
    say("REGISTERED");
    return 1;
}

static void interactRequest(SmsConn conn, SmPointer data, int dialogType) {
    (void)data;
    (void)dialogType;
    SmsInteract(conn);
}

static void interactDone(SmsConn conn, SmPointer data, Bool cancelShutdown) {
    (void)conn;
    (void)data;
    (void)cancelShutdown;
}

static void saveYourselfRequest(SmsConn conn, SmPointer data, int saveType, Bool shutdown, int interactStyle,
                                Bool fast, Bool global) {
    (void)conn, (void)data, (void)saveType, (void)shutdown, (void)interactStyle, (void)fast, (void)global;
}

static void saveYourselfPhase2Request(SmsConn conn, SmPointer data) {
    (void)data;
    /* There are no other programs whose first phase has to finish, so phase 2 is granted at once. */
    SmsSaveYourselfPhase2(conn);
}

static void saveYourselfDone(SmsConn conn, SmPointer data, Bool success) {
    (void)conn;
    (void)data;
    /* Die is not sent from here: the loop sends it on its next turn. A save reported as failed
       sets the flag too, so Die follows either way. */
    saveDone = 1;
    say(success ? "SAVE-DONE 1" : "SAVE-DONE 0");
}

static void closeConnection(SmsConn conn, SmPointer data, int count, char** reasons) {
    (void)data;
    SmFreeReasons(count, reasons);
    /* This frees the SM connection, so client must be cleared with it. The ICE connection below it
       stays in main's table until IceProcessMessages reports its end. */
    SmsCleanUp(conn);
    client = NULL;
    closed = 1;
    say("CLOSED");
}

static void setProperties(SmsConn conn, SmPointer data, int count, SmProp** properties) {
    (void)conn;
    (void)data;
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    /* SMlib hands over the array as well as each property in it, so both are freed and nothing is
       stored. */
    free(properties);
}

static void deleteProperties(SmsConn conn, SmPointer data, int count, char** names) {
    (void)conn;
    (void)data;
    for (int i = 0; i < count; ++i)
        free(names[i]);
    free(names);
}

static void getProperties(SmsConn conn, SmPointer data) {
    (void)data;
    /* Nothing is kept by setProperties, so the answer is an empty list. */
    SmsReturnProperties(conn, 0, NULL);
}

static Status newClient(SmsConn conn, SmPointer managerData, unsigned long* mask, SmsCallbacks* callbacks,
                        char** failureReason) {
    (void)managerData;
    (void)failureReason;
    client = conn;
    /* Start from zeros, then fill every callback that the mask below names. A bit in the mask
       without its callback would have SMlib call a null pointer, so change the two together. */
    memset(callbacks, 0, sizeof *callbacks);
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

int main(void) {
    char error[256] = "";
    if (!SmsInitialize("tarvelo-test", "1.0", newClient, NULL, anyHost, sizeof error, error)) {
        fprintf(stderr, "mini_session_manager: %s\n", error);
        return 1;
    }
    int listenCount = 0;
    IceListenObj* listeners = NULL;
    if (!IceListenForConnections(&listenCount, &listeners, sizeof error, error) || listenCount < 1) {
        fprintf(stderr, "mini_session_manager: %s\n", error);
        return 1;
    }
    /* ICE authenticates twice: here for the connection, and through the anyHost given to
       SmsInitialize for the session protocol. Both must accept. */
    for (int i = 0; i < listenCount; ++i)
        IceSetHostBasedAuthProc(listeners[i], anyHost);
    char* ids = IceComposeNetworkIdList(listenCount, listeners);
    printf("LISTEN %s\n", ids);
    fflush(stdout);
    free(ids);

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onLogout;
    sigemptyset(&action.sa_mask);
    /* REGISTERED is printed from the loop below, so a test that waits for it before sending
       SIGUSR1 knows that this handler is in place. */
    sigaction(SIGUSR1, &action, NULL);
    /* Writing to a program that has already gone must come back as an I/O error, not end this
       process. */
    signal(SIGPIPE, SIG_IGN);

    IceConn connections[maxConnections];
    int connectionCount = 0;
    int askedToSave = 0;
    int toldToDie = 0;
    for (;;) {
        /* A logout asked for before a program connects stays in the flag until there is a client. */
        if (logoutAsked && client && !askedToSave) {
            askedToSave = 1;
            SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleNone, False);
            say("SAVE-YOURSELF");
        }
        if (saveDone && client && !toldToDie) {
            toldToDie = 1;
            SmsDie(client);
            say("DIE");
        }
        if (toldToDie && closed)
            return 0;

        struct pollfd fds[maxConnections + 8];
        int n = 0;
        for (int i = 0; i < listenCount && n < 8; ++i)
            fds[n++] = (struct pollfd){IceGetListenConnectionNumber(listeners[i]), POLLIN, 0};
        /* Splits the array: with 2 listeners, fds[0] and fds[1] are theirs, and fds[3] belongs to
           connections[1]. */
        const int firstConnection = n;
        for (int i = 0; i < connectionCount; ++i)
            fds[n++] = (struct pollfd){IceConnectionNumber(connections[i]), POLLIN, 0};
        /* A signal makes poll return -1, which leads back to the checks above. One that lands just
           before poll is noticed after at most 100 ms. */
        if (poll(fds, (nfds_t)n, 100) <= 0)
            continue;
        for (int i = 0; i < firstConnection; ++i) {
            if (!(fds[i].revents & POLLIN) || connectionCount >= maxConnections)
                continue;
            IceAcceptStatus status;
            IceConn accepted = IceAcceptConnection(listeners[i], &status);
            /* New connections are not in fds yet, so they are first polled on the next turn. */
            if (accepted && status == IceAcceptSuccess)
                connections[connectionCount++] = accepted;
        }
        for (int i = firstConnection; i < n; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            IceConn connection = connections[i - firstConnection];
            const IceProcessMessagesStatus status = IceProcessMessages(connection, NULL, NULL);
            if (status == IceProcessMessagesIOError || status == IceProcessMessagesConnectionClosed) {
                /* After an I/O error the connection is still ours to close, without negotiating
                   with a peer that cannot answer. On ConnectionClosed ICElib has already freed it. */
                if (status == IceProcessMessagesIOError) {
                    IceSetShutdownNegotiation(connection, False);
                    IceCloseConnection(connection);
                }
                /* Covers a program that drops its socket after Die without a closing message. If
                   closeConnection has run, closed is already set and the line is not printed
                   twice. */
                if (!closed && client && toldToDie) {
                    closed = 1;
                    say("CLOSED");
                }
                /* The last entry fills the gap: with 3 connections and the first one ended,
                   connections[2] moves to 0. The indexes in fds no longer match after that. */
                connections[i - firstConnection] = connections[--connectionCount];
                break; /* the table changed: poll again */
            }
        }
    }
}
