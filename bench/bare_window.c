/* The yardstick of the start-up benchmark: the least GTK 3 program that shows a window like
   ours. A 743 x 578 drawing area painted one flat colour, the title the benchmark looks
   for, and an end with status 0 on SIGTERM or a close request. With --menu-bar the area has
   a menu bar above it with the program's six titles (and empty menus): what GTK's menu bar
   alone adds to the first frame. */

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <string.h>

static gboolean on_draw(GtkWidget *w, cairo_t *cr, gpointer data) {
    (void)w, (void)data;
    cairo_set_source_rgb(cr, 0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0);
    cairo_paint(cr);
    return TRUE;
}

static gboolean on_term(gpointer data) {
    (void)data;
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

int main(int argc, char **argv) {
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) return 1;
    GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(win), "Kelvador ZAVO, User Area 1 - bare GTK 3 window");
    gtk_window_set_resizable(GTK_WINDOW(win), FALSE);
    GtkWidget *area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, 743, 578);
    if (argc > 1 && !strcmp(argv[1], "--menu-bar")) {
        static const char *const titles[] = {"_File",  "_Edit",       "_Options",
                                             "_Tools", "_Vocabulary", "_Help"};
        GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        GtkWidget *bar = gtk_menu_bar_new();
        for (size_t i = 0; i < sizeof titles / sizeof *titles; i++) {
            GtkWidget *item = gtk_menu_item_new_with_mnemonic(titles[i]);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), gtk_menu_new());
            gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
        }
        gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), area, FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(win), box);
    } else {
        gtk_container_add(GTK_CONTAINER(win), area);
    }
    g_signal_connect(area, "draw", G_CALLBACK(on_draw), NULL);
    g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    g_unix_signal_add(SIGTERM, on_term, NULL);
    gtk_widget_show_all(win);
    gtk_main();
    return 0;
}
