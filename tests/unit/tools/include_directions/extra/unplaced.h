// A folder that the order does not name.
