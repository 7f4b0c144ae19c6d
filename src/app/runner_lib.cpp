// keeps the runner library non-empty
