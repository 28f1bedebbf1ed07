// Protocol adapters: loading, the default adapter, the start document's adapters.
