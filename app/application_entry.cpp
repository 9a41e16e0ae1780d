// The application's entry point; the engine calls it once the view exists.
