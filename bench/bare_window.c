/* The yardstick of the start-up benchmark: the least GTK 3 program that shows a window like
   ours. A 743 x 578 drawing area painted one flat colour, the title the benchmark looks
   for, and an end with status 0 on SIGTERM or a close request. */

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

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
    gtk_container_add(GTK_CONTAINER(win), area);
    g_signal_connect(area, "draw", G_CALLBACK(on_draw), NULL);
    g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    g_unix_signal_add(SIGTERM, on_term, NULL);
    gtk_widget_show_all(win);
    gtk_main();
    return 0;
}
