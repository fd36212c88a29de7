// Asks the Wayland compositor for an activation token, as a desktop's launcher does before it
// starts a program, and prints it: the token that the program then finds in
// XDG_ACTIVATION_TOKEN.
#include "xdg-activation-v1-client-protocol.h"

#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

// Filled in by global() while main waits in its roundtrip; stays NULL when the registry announces
// no such interface.
static struct xdg_activation_v1* activation;
static char token_text[4096];
static int done;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    // Version 1 is the lowest an interface can have, so the bind suits whatever version is
    // announced.
    if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
        activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static void token_done(void* data, struct xdg_activation_token_v1* token, const char* text) {
    (void)data;
    (void)token;
    // The string lasts only as long as this callback, so main needs a copy to print after the
    // loop.
    snprintf(token_text, sizeof token_text, "%s", text);
    done = 1;
}

static const struct xdg_activation_token_v1_listener token_listener = {token_done};

int main(int argc, char** argv) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "%s: no Wayland display\n", argv[0]);
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    // Blocks until the registry's initial globals have been dispatched; before that, a NULL
    // activation would prove nothing.
    wl_display_roundtrip(display);
    if (!activation) {
        fprintf(stderr, "%s: the compositor offers no xdg_activation_v1\n", argv[0]);
        return 1;
    }
    struct xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation);
    // Must be in place before events are dispatched, or the token's done event would be lost.
    xdg_activation_token_v1_add_listener(token, &token_listener, NULL);
    // Optional, and only of use before the commit, which ends the token's setup.
    if (argc > 1)
        xdg_activation_token_v1_set_app_id(token, argv[1]);
    xdg_activation_token_v1_commit(token);
    // Each dispatch blocks until events arrive and may run token_done(); a lost connection gives
    // -1 and leaves done at 0.
    while (!done && wl_display_dispatch(display) != -1) {
    }
    if (!done) {
        fprintf(stderr, "%s: the compositor sent no token\n", argv[0]);
        return 1;
    }
    puts(token_text);
    xdg_activation_token_v1_destroy(token);
    xdg_activation_v1_destroy(activation);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
