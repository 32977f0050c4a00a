// reliability tests follow
