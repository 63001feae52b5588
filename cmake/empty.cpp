// A folder library with no sources of its own yet links this.
